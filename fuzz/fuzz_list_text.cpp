// WriteListText on arbitrary purchase tables and equipment images. The file
// must have its fixed line structure whatever the table and the names hold.

#include "dravfile/writer.h"
#include "fuzz/fuzz_check.h"
#include "gamefiles/equipment.h"
#include "model/countries.h"
#include "model/purchase_table.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

namespace {

using rivure::ClassCount;
using rivure::CountryCount;
using rivure::ListEntries;

// Entries behind a list's end hold units too: a reader that went past the end
// would write them.
constexpr std::int32_t Behind = 77777;

void fillTable(FuzzedDataProvider& input, rivure::PurchaseList& list) {
    for (auto& country : list.PurchaseTable) {
        for (rivure::ClassList& entries : country) {
            const int units = input.ConsumeIntegralInRange(0, ListEntries);
            for (int e = 0; e < units; ++e)
                entries[e] = input.ConsumeBool() ? input.ConsumeIntegralInRange(1, 600)
                                                 : input.ConsumeIntegralInRange(1, INT_MAX);
            if (units < ListEntries)
                entries[units] =
                    input.ConsumeBool() ? 0 : input.ConsumeIntegralInRange(INT_MIN, -1);
            for (int e = units + 1; e < ListEntries; ++e)
                entries[e] = Behind;
        }
    }
    list.UsedSlots = input.ConsumeIntegral<std::int32_t>();
}

// Walks the file line by line as the patch tool reads it.
class LineReader {
  public:
    explicit LineReader(const std::string& bytes) : bytes_(bytes) {}

    void expectLine(std::string_view line) {
        FUZZ_CHECK(bytes_.compare(at_, line.size(), line) == 0);
        at_ += line.size();
        expectLineEnd();
    }

    // "     %03d name": five spaces, the number with at least three digits, one
    // space, the name with each LF written as CR LF.
    void expectUnitLine(std::int32_t unit, std::string_view name) {
        expectText("     ");
        const std::size_t digits = bytes_.find(' ', at_);
        FUZZ_CHECK(digits != std::string::npos && digits - at_ >= 3);
        const std::string number = bytes_.substr(at_, digits - at_);
        FUZZ_CHECK(
            std::all_of(number.begin(), number.end(), [](char d) { return d >= '0' && d <= '9'; }));
        FUZZ_CHECK(std::stoll(number) == unit);
        FUZZ_CHECK(number.size() == 3 || number[0] != '0');
        at_ = digits + 1;
        for (const char c : name) {
            if (c == '\n')
                expectText("\r");
            expectText(std::string_view(&c, 1));
        }
        expectLineEnd();
    }

    bool atEnd() const { return at_ == bytes_.size(); }

  private:
    void expectText(std::string_view text) {
        FUZZ_CHECK(bytes_.compare(at_, text.size(), text) == 0);
        at_ += text.size();
    }
    void expectLineEnd() { expectText("\r\n"); }

    const std::string& bytes_;
    std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    auto list = std::make_unique<rivure::PurchaseList>();
    fillTable(input, *list);
    auto catalogue = std::make_unique<rivure::EquipmentCatalogue>();
    const std::vector<unsigned char> image = input.ConsumeRemainingBytes<unsigned char>();
    if (!image.empty())
        std::memcpy(catalogue->EquipmentImage.data(), image.data(),
                    std::min<std::size_t>(image.size(), catalogue->EquipmentImage.size()));

    const auto tableBefore = list->PurchaseTable;
    rivure::TextOutput out;
    rivure::WriteListText(out, *list, *catalogue);
    const std::string& bytes = out.bytes();
    FUZZ_CHECK(list->PurchaseTable == tableBefore);
    FUZZ_CHECK(rivure::listTextBytes(*list, *catalogue) == bytes);

    // Every line ends with CR LF, the last one included.
    for (std::size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1))
        FUZZ_CHECK(i > 0 && bytes[i - 1] == '\r');

    LineReader file(bytes);
    file.expectLine(rivure::CommentLine);
    for (int c = 0; c < CountryCount; ++c) {
        if (c > 0)
            file.expectLine("");
        file.expectLine(rivure::CountryNames[c]);
        for (int k = 0; k < ClassCount; ++k) {
            file.expectLine("  " + std::string(rivure::ClassNames[k]) + " ");
            const rivure::ClassList& entries = list->PurchaseTable[c][k];
            for (int e = 0; e < ListEntries && entries[e] >= 1; ++e)
                file.expectUnitLine(entries[e], catalogue->UnitName(entries[e]));
        }
    }
    file.expectLine("END");
    FUZZ_CHECK(file.atEnd());
    return 0;
}
