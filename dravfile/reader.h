#pragma once

#include "model/purchase_table.h"
#include "platform/load_result.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rivure {

class ByteStream;

// The largest unit number the game's 16-bit list can hold.
inline constexpr std::int32_t HighestUnitNumber = 32767;

// A unit line of the file, kept so that its unit can be checked against the
// equipment catalogue and named in messages.
struct UnitLine {
    int country = 0;
    int classIndex = 0;
    std::int32_t unit = 0;
    int line = 0;
    std::string name; // as written after the number, without trailing blanks
};

struct ListTextContents {
    std::string comment;
    PurchaseList list; // the file's class lists, each with its end value -1
    std::vector<UnitLine> unitLines;
};

enum class ListTextLoad {
    Loaded,
    CannotOpen,
    CannotRead,    // a read failed (error)
    TooLarge,      // the file or one of its lines is larger than a DRAV file's can be
    NotAsExpected, // line is not as the form says
};

// The read of a DRAV file: on a failure, line and what say where and why
// ("expected ..., found ..."); line is 0 when the file could not be read at
// all.
using ListTextResult = LoadResult<ListTextLoad>;

// Reads an ASCII DRAV file in the form the editor writes it, and also after a
// hand edit: LF or CR LF line ends, blanks at the end of a line, no line end
// after "END", unit numbers with or without leading zeros. The name on a unit
// line is kept but not checked; the number counts. Anything else is refused:
// lines out of order or missing, more than 48 units in a class list, more than
// 451 in all, a unit number outside 1 to 32767. On failure contents is left
// as it was and the result names the first line that is not as expected.
ListTextResult readListText(ByteStream& in, ListTextContents& contents);

ListTextResult readListTextFile(const std::string& path, ListTextContents& contents);

// text without the blanks a line may end in: spaces, tabs and a CR.
std::string_view withoutTrailingBlanks(std::string_view text);

// "path: line 23: expected ..., found ...", naming the result's path; empty
// when the file was read.
std::string listTextLoadMessage(const ListTextResult& result);

} // namespace rivure
