// readListText, the reader of ASCII DRAV files (written by us or edited by
// hand), on arbitrary bytes.

#include "dravfile/reader.h"
#include "dravfile/writer.h"
#include "fuzz/fuzz_check.h"
#include "gamefiles/equipment.h"
#include "gamefiles/list_patch.h"
#include "platform/byte_stream.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using rivure::ClassCount;
using rivure::CountryCount;
using rivure::ListEntries;

bool sameLists(const rivure::PurchaseList& a, const rivure::PurchaseList& b) {
    for (int c = 0; c < CountryCount; ++c)
        for (int k = 0; k < ClassCount; ++k) {
            const auto x = a.ClassListUnits(c, k);
            const auto y = b.ClassListUnits(c, k);
            if (!std::equal(x.begin(), x.end(), y.begin(), y.end()))
                return false;
        }
    return a.UsedSlots == b.UsedSlots;
}

rivure::ListTextResult read(const std::string& bytes, rivure::ListTextContents& contents) {
    rivure::MemoryStream in(
        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    return rivure::readListText(in, contents);
}

void checkAccepted(const rivure::ListTextContents& contents) {
    const rivure::PurchaseList& list = contents.list;
    FUZZ_CHECK(list.UsedSlots >= 0 && list.UsedSlots <= rivure::TotalSlots);
    FUZZ_CHECK(static_cast<std::size_t>(list.UsedSlots) == contents.unitLines.size());

    // The unit lines, in file order, are the class lists in order.
    std::vector<std::int32_t> fromLines[CountryCount][ClassCount];
    int previousLine = 0;
    int previousList = 0;
    for (const rivure::UnitLine& unitLine : contents.unitLines) {
        FUZZ_CHECK(rivure::validCountry(unitLine.country) &&
                   rivure::validClass(unitLine.classIndex));
        FUZZ_CHECK(unitLine.line > previousLine);
        const int listIndex = unitLine.country * ClassCount + unitLine.classIndex;
        FUZZ_CHECK(listIndex >= previousList);
        previousLine = unitLine.line;
        previousList = listIndex;
        fromLines[unitLine.country][unitLine.classIndex].push_back(unitLine.unit);
    }
    for (int c = 0; c < CountryCount; ++c) {
        for (int k = 0; k < ClassCount; ++k) {
            const auto units = list.ClassListUnits(c, k);
            FUZZ_CHECK(units.size() <= static_cast<std::size_t>(ListEntries));
            FUZZ_CHECK(std::all_of(units.begin(), units.end(), [](std::int32_t u) {
                return u >= 1 && u <= rivure::HighestUnitNumber;
            }));
            FUZZ_CHECK(std::equal(units.begin(), units.end(), fromLines[c][k].begin(),
                                  fromLines[c][k].end()));
            if (units.size() < static_cast<std::size_t>(ListEntries))
                FUZZ_CHECK(list.PurchaseTable[c][k][units.size()] == -1);
        }
    }

    // What we write of it reads back as the same lists.
    auto catalogue = std::make_unique<rivure::EquipmentCatalogue>();
    auto again = std::make_unique<rivure::ListTextContents>();
    FUZZ_CHECK(read(rivure::listTextBytes(list, *catalogue), *again).outcome ==
               rivure::ListTextLoad::Loaded);
    FUZZ_CHECK(sameLists(again->list, list));

    // It fits the game's raw list, and unpacks to the same lists.
    rivure::RawList raw{};
    FUZZ_CHECK(rivure::packRawList(list, raw));
    auto unpacked = std::make_unique<rivure::PurchaseList>();
    FUZZ_CHECK(rivure::UnpackRawList(raw, *unpacked));
    FUZZ_CHECK(sameLists(*unpacked, list));
}

// The lines of the bytes as the reader counts them: a line ends with LF or
// CR LF, and, in a file whose first line end is a CR alone followed by more,
// with a CR alone too.
long linesOf(const std::string& bytes) {
    enum class Ends { NotYetSeen, Lf, Cr } ends = Ends::NotYetSeen;
    long lines = 1;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')) {
            if (bytes[i] == '\r')
                ++i;
            if (ends == Ends::NotYetSeen)
                ends = Ends::Lf;
            ++lines;
        } else if (bytes[i] == '\r') {
            if (ends == Ends::NotYetSeen && i + 1 < bytes.size())
                ends = Ends::Cr;
            if (ends == Ends::Cr)
                ++lines;
        }
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    auto contents = std::make_unique<rivure::ListTextContents>();
    contents->comment = "as it was";
    contents->list.PurchaseTable[2][3][0] = 77;
    contents->list.UsedSlots = 5;
    contents->unitLines.push_back({2, 3, 77, 9, "kept"});
    const auto before = std::make_unique<rivure::ListTextContents>(*contents);

    rivure::ListTextResult error = read(bytes, *contents);
    if (error.outcome == rivure::ListTextLoad::Loaded) {
        checkAccepted(*contents);
        return 0;
    }

    // Refused: nothing changed, and the message names a line of the file (or
    // the end just after its last line).
    FUZZ_CHECK(contents->comment == before->comment);
    FUZZ_CHECK(contents->list.PurchaseTable == before->list.PurchaseTable);
    FUZZ_CHECK(contents->list.UsedSlots == before->list.UsedSlots);
    FUZZ_CHECK(contents->unitLines.size() == 1 && contents->unitLines[0].name == "kept");
    const long lines = linesOf(bytes);
    FUZZ_CHECK(error.line >= 1 && error.line <= lines + 1);
    FUZZ_CHECK(!error.what.empty());
    error.path = "drav.txt";
    const std::string message = rivure::listTextLoadMessage(error);
    FUZZ_CHECK(message.rfind("drav.txt: line " + std::to_string(error.line) + ": ", 0) == 0);
    return 0;
}
