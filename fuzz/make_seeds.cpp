// Writes the seed corpus of the fuzz targets from the demo game:
//   make-fuzz-seeds fuzz/corpus
// Each seed is a small case the targets must get right; the fuzzers grow the
// rest from them.

#include "dravfile/writer.h"
#include "gamefiles/equipment.h"
#include "gamefiles/raw_list.h"
#include "model/purchase_table.h"
#include "tools/demogame/demo_game.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using rivure::demo::writeBytes;

std::string listBytes(const rivure::RawList& raw) {
    std::string bytes;
    for (const std::int16_t value : raw) {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>((value >> 8) & 0xFF);
    }
    return bytes;
}

// fuzz_list_scan input: stream shape byte, 3 bytes of leading zeros, bytes.
std::string scanInput(unsigned char streamShape, std::int64_t leadZeros, const std::string& bytes) {
    if (leadZeros > 255)
        streamShape |= 0x40;
    std::string input(1, static_cast<char>(streamShape));
    for (int shift = 0; shift < 24; shift += 8)
        input += static_cast<char>((leadZeros >> shift) & 0xFF);
    return input + bytes;
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string withLineAfterFirst(std::string text, const std::string& after,
                               const std::string& line) {
    const std::size_t at = text.find(after);
    return at == std::string::npos ? text : text.insert(at + after.size(), line);
}

std::string markerAndList(const rivure::RawList& raw, std::size_t listLength = 1238) {
    std::string bytes("December", 9); // with its terminator
    bytes += std::string(27, '\x11');
    return bytes + listBytes(raw).substr(0, listLength);
}

// fuzz_list_text input: FuzzedDataProvider takes integers from the end of the
// input and the remaining bytes (the image) from the front; this writes the
// integers in the order they are taken.
class TableInput {
  public:
    void byte(unsigned value) { tail_.push_back(static_cast<char>(value)); }
    void smallUnit(std::int32_t unit) { // ConsumeIntegralInRange(1, 600): two bytes
        byte(1);                        // ConsumeBool: true
        byte(static_cast<unsigned>(unit - 1) >> 8);
        byte(static_cast<unsigned>(unit - 1) & 0xFF);
    }
    void list(const std::vector<std::int32_t>& units, bool zeroEnd) {
        byte(static_cast<unsigned>(units.size()));
        for (const std::int32_t unit : units)
            smallUnit(unit);
        if (units.size() < 48) {
            byte(zeroEnd ? 1 : 0);
            if (!zeroEnd)
                for (int i = 0; i < 4; ++i)
                    byte(0xFF); // a negative end value
        }
    }
    std::string withImage(const std::string& image) const {
        std::string reversed(tail_.rbegin(), tail_.rend());
        return image + reversed;
    }

  private:
    std::string tail_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: make-fuzz-seeds CORPUS-DIR\n", stderr);
        return 2;
    }
    const fs::path corpus = argv[1];
    for (const char* target : {"list_scan", "unpack", "catalogue", "list_text", "list_reader"})
        fs::create_directories(corpus / target);

    const rivure::demo::DemoGame game = rivure::demo::makeDemoGame();
    const rivure::RawList raw = game.raw();
    const std::string equipment = rivure::demo::equipmentBytes(game.equipment);

    // The scan: the marker at both ends of the window and one past it, a list
    // one byte short, a marker after a 128-byte piece, near misses.
    const fs::path scan = corpus / "list_scan";
    writeBytes(scan / "marker-at-700000", scanInput(0, 0, markerAndList(raw)));
    writeBytes(scan / "marker-at-799990", scanInput(0, 99990, markerAndList(raw)));
    writeBytes(scan / "marker-at-799991", scanInput(0, 99991, markerAndList(raw)));
    writeBytes(scan / "list-one-byte-short", scanInput(0x09, 500, markerAndList(raw, 1237)));
    writeBytes(scan / "marker-after-128-bytes",
               scanInput(0x1b, 1, std::string(128, 'x') + markerAndList(raw)));
    writeBytes(scan / "near-misses",
               scanInput(0x22, 3,
                         std::string("december\0DECEMBER\0Decembers\0xDecember\0", 38) +
                             std::string("December \0", 10) + markerAndList(raw)));
    {
        rivure::demo::ExecutableLayout layout;
        layout.markerOffset = 702000;
        layout.size = 704000;
        const std::string exe = rivure::demo::executableBytes(raw, layout);
        writeBytes(scan / "demo-executable-window", scanInput(0, 0, exe.substr(700000)));
    }

    // The unpack: the demo list (all 451 slots), then Adds and Removes.
    const fs::path unpack = corpus / "unpack";
    std::string operations;
    for (int i = 0; i < 40; ++i) {
        const bool add = i % 3 != 0;
        operations += static_cast<char>((add ? 0x80 : 0) | ((i * 5) % 14 + 1));
        operations += static_cast<char>(i % 12 + 1);
        operations += static_cast<char>(i % 4 + 2);
        operations += static_cast<char>(0);
    }
    writeBytes(unpack / "demo-list", listBytes(raw));
    writeBytes(unpack / "demo-list-edited", listBytes(raw) + operations);
    {
        rivure::RawList ends;
        ends.fill(-1);
        writeBytes(unpack / "empty-lists-edited", listBytes(ends) + operations);
        std::vector<std::vector<std::vector<std::int32_t>>> lists(
            14, std::vector<std::vector<std::int32_t>>(12));
        lists[0][0] = {5, 0, 7};
        lists[4][1] = std::vector<std::int32_t>(48, 9);
        writeBytes(unpack / "zero-and-full-list",
                   listBytes(rivure::demo::rawListOf(lists)) + operations);
        lists[4][1].push_back(9);
        writeBytes(unpack / "list-of-49", listBytes(rivure::demo::rawListOf(lists)));
    }

    // The catalogue: the demo file, nothing, the largest accepted and one more.
    const fs::path catalogue = corpus / "catalogue";
    writeBytes(catalogue / "demo-equipment", equipment);
    writeBytes(catalogue / "empty", "");
    std::string full(25000, 'N');
    for (std::size_t record = 22; record < full.size(); record += 50)
        full[record] = static_cast<char>(record % 16); // class codes
    writeBytes(catalogue / "25000-bytes-no-end", full);
    writeBytes(catalogue / "25001-bytes", full + "N");

    // The text file: the demo table with its names, an empty table, a list of
    // 48 with names that run on without a NUL.
    const fs::path text = corpus / "list_text";
    {
        TableInput demo;
        for (const auto& country : game.lists)
            for (const auto& units : country)
                demo.list(units, false);
        writeBytes(text / "demo-table", demo.withImage(equipment));
        TableInput odd;
        std::vector<std::int32_t> units;
        for (int unit = 1; unit <= 48; ++unit)
            units.push_back(unit % 20 + 1);
        odd.list(units, false);
        odd.list({7, 45}, true);
        writeBytes(text / "full-list-long-names", odd.withImage(full.substr(0, 1000)));
        writeBytes(text / "empty-table", "");
    }

    // The reader of DRAV files: what we write, the same edited by hand, and
    // files just past the limits.
    const fs::path reader = corpus / "list_reader";
    {
        rivure::PurchaseList list;
        rivure::UnpackRawList(raw, list);
        auto names = std::make_unique<rivure::EquipmentCatalogue>();
        std::memcpy(names->EquipmentImage.data(), equipment.data(), equipment.size());
        const std::string written = rivure::listTextBytes(list, *names);
        writeBytes(reader / "demo-file", written);
        writeBytes(reader / "hand-edited",
                   replacedAll(replacedAll(written, "\r\n", "  \n"), "     00", "     "));
        writeBytes(reader / "no-line-end-after-end", written.substr(0, written.size() - 2));
        writeBytes(reader / "empty-lists",
                   rivure::listTextBytes(rivure::PurchaseList{}, rivure::EquipmentCatalogue{}));
        writeBytes(reader / "unit-452",
                   withLineAfterFirst(written, "  Tank \r\n", "     001 One too many\r\n"));
        writeBytes(reader / "unit-32768",
                   withLineAfterFirst(
                       rivure::listTextBytes(rivure::PurchaseList{}, rivure::EquipmentCatalogue{}),
                       "  Tank \r\n", "     32768 Too high\r\n"));
    }
    return 0;
}
