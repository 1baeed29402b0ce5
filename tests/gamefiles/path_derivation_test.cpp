#include "gamefiles/game_locations.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include "platform/own_path.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <iostream>
#endif

namespace {

bool singleByteCodePage(unsigned char) {
    return false;
}

// Code page 932 (Shift JIS): its lead bytes are 0x81-0x9F and 0xE0-0xFC, and a
// trail byte may be 0x5C, the backslash.
bool shiftJisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// A case and the code page of the program's path.
struct DerivationCase {
    const char* ownPath;
    const char* gameExePath;
    const char* equipmentPath;
    bool (*leadByte)(unsigned char) = singleByteCodePage;
};

void PrintTo(const DerivationCase& c, std::ostream* out) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char* p = c.ownPath; *p != '\0'; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte < 0x80)
            *out << *p;
        else
            *out << "\\x" << hex[byte >> 4] << hex[byte & 0xF];
    }
}

// By backslashes only: in a single-byte code page every 0x5C byte is one, in a
// double-byte one never the second byte of a character.
class WindowsPathDerivation : public testing::TestWithParam<DerivationCase> {};

TEST_P(WindowsPathDerivation, FindsTheGameAboveTheProgramsDirectory) {
    const DerivationCase& c = GetParam();
    const rivure::GamePaths paths = rivure::deriveGamePaths(c.ownPath, '\\', c.leadByte);
    EXPECT_EQ(paths.GameExePath, c.gameExePath);
    EXPECT_EQ(paths.EquipmentPath, c.equipmentPath);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowsPathDerivation,
    testing::Values(
        DerivationCase{"C:\\PG\\X\\prog.exe", "C:\\PG\\Exe\\Panzer.exe",
                       "C:\\PG\\Dat\\Panzequp.eqp"},
        DerivationCase{"C:\\X\\prog.exe", "C:\\Exe\\Panzer.exe", "C:\\Dat\\Panzequp.eqp"},
        DerivationCase{"C:\\prog.exe", "Exe\\Panzer.exe", "Dat\\Panzequp.eqp"},
        DerivationCase{"prog.exe", "Exe\\Panzer.exe", "Dat\\Panzequp.eqp"},
        DerivationCase{"", "Exe\\Panzer.exe", "Dat\\Panzequp.eqp"},
        DerivationCase{"\\prog.exe", "Exe\\Panzer.exe", "Dat\\Panzequp.eqp"},
        DerivationCase{"X\\prog.exe", "Exe\\Panzer.exe", "Dat\\Panzequp.eqp"},
        DerivationCase{"Z:\\tmp\\game\\RIVURE\\pgdlist.exe", "Z:\\tmp\\game\\Exe\\Panzer.exe",
                       "Z:\\tmp\\game\\Dat\\Panzequp.eqp"},
        DerivationCase{"\\\\server\\share\\PG\\X\\prog.exe",
                       "\\\\server\\share\\PG\\Exe\\Panzer.exe",
                       "\\\\server\\share\\PG\\Dat\\Panzequp.eqp"},
        // A forward slash is an ordinary character of a name.
        DerivationCase{"C:\\PG/X\\prog.exe", "C:\\Exe\\Panzer.exe", "C:\\Dat\\Panzequp.eqp"},
        DerivationCase{"C:\\PG\\X/prog.exe", "C:\\Exe\\Panzer.exe", "C:\\Dat\\Panzequp.eqp"},
        DerivationCase{"C:/PG/X/prog.exe", "Exe\\Panzer.exe", "Dat\\Panzequp.eqp"},
        DerivationCase{"C:\\PG\\X\\a/b.exe", "C:\\PG\\Exe\\Panzer.exe",
                       "C:\\PG\\Dat\\Panzequp.eqp"},
        // In a single-byte code page every 0x5C byte is a backslash.
        DerivationCase{"C:\\PG\\\x95\\\\prog.exe", "C:\\PG\\\x95\\Exe\\Panzer.exe",
                       "C:\\PG\\\x95\\Dat\\Panzequp.eqp"}));

// "\x95\x5C" is one character in code page 932 (U+8868).
INSTANTIATE_TEST_SUITE_P(
    ShiftJis, WindowsPathDerivation,
    testing::Values(DerivationCase{"C:\\PG\\\x95\\\\prog.exe", "C:\\PG\\Exe\\Panzer.exe",
                                   "C:\\PG\\Dat\\Panzequp.eqp", shiftJisLeadByte},
                    DerivationCase{"C:\\PG\\X\\\x95\\.exe", "C:\\PG\\Exe\\Panzer.exe",
                                   "C:\\PG\\Dat\\Panzequp.eqp", shiftJisLeadByte},
                    DerivationCase{"C:\\\x95\\\\prog.exe", "C:\\Exe\\Panzer.exe",
                                   "C:\\Dat\\Panzequp.eqp", shiftJisLeadByte},
                    DerivationCase{"C:\\\x95\\\\\x95\\\\prog.exe", "C:\\\x95\\\\Exe\\Panzer.exe",
                                   "C:\\\x95\\\\Dat\\Panzequp.eqp", shiftJisLeadByte},
                    DerivationCase{"\x95\\\\prog.exe", "Exe\\Panzer.exe", "Dat\\Panzequp.eqp",
                                   shiftJisLeadByte},
                    // A lead byte at the very end has no second byte to take.
                    DerivationCase{"C:\\PG\\X\\prog\x95", "C:\\PG\\Exe\\Panzer.exe",
                                   "C:\\PG\\Dat\\Panzequp.eqp", shiftJisLeadByte}));

#ifdef _WIN32
TEST(WindowsBuild, DerivesWithBackslashesByDefault) {
    const rivure::GamePaths paths = rivure::deriveGamePaths("C:\\PG\\X\\prog.exe");
    EXPECT_EQ(paths.GameExePath, "C:\\PG\\Exe\\Panzer.exe");
    EXPECT_EQ(paths.EquipmentPath, "C:\\PG\\Dat\\Panzequp.eqp");
    EXPECT_EQ(rivure::deriveGamePaths("C:/PG/X/prog.exe").GameExePath, "Exe\\Panzer.exe");
    EXPECT_EQ(rivure::gamePathsIn("C:\\PG").GameExePath, "C:\\PG\\Exe\\Panzer.exe");
}

// Also tells the end-to-end tests which code page Wine took up.
TEST(WindowsBuild, LeadBytesAreThoseOfTheAnsiCodePage) {
    const unsigned codePage = GetACP();
    std::cout << "ANSI code page: " << codePage << "\n";
    if (codePage != 932 && codePage != 1252)
        GTEST_SKIP() << "no table of lead bytes for code page " << codePage;
    for (int c = 0; c < 256; ++c) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_EQ(rivure::isAnsiLeadByte(byte), codePage == 932 && shiftJisLeadByte(byte)) << c;
    }
}

TEST(WindowsBuild, OwnProgramPathIsTheFullPathOfThisExecutable) {
    const std::string own = rivure::ownProgramPath();
    ASSERT_GE(own.size(), 3u) << own;
    EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(own[0])) && own[1] == ':' && own[2] == '\\')
        << own;
    const std::string name = "gamefiles_tests.exe";
    ASSERT_GE(own.size(), name.size());
    EXPECT_EQ(own.substr(own.size() - name.size() - 1), "\\" + name);
    std::FILE* file = std::fopen(own.c_str(), "rb");
    EXPECT_NE(file, nullptr) << own;
    if (file != nullptr)
        std::fclose(file);
}
#endif

} // namespace
