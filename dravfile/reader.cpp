#include "dravfile/reader.h"

#include "model/countries.h"
#include "platform/byte_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

namespace rivure {

namespace {

// The file the editor writes is some 20 KB, its longest line under 100 bytes.
// Reading stops at these bounds, so that no input (a device that never ends)
// keeps the reader going.
constexpr std::size_t MaxFileBytes = 1024 * 1024;
constexpr std::size_t MaxLineBytes = 4096;
constexpr std::size_t LineShown = 60;
constexpr char EndOfText = 0x1A; // ^Z, which DOS editors put at a file's end

struct Line {
    int number = 0;
    bool endOfFile = false; // no line at all: the file ended before it
    bool overlong = false;
    std::string text; // without its line end and trailing blanks
};

struct Failure {
    int line;
    std::string what;
};

// The lines of the file. A line ends with LF, CR LF, or, in a file whose
// first line ends with a CR alone (old Macintosh editors), with a CR. When a
// bound is passed, the source ends (every later line is the end of the file)
// and limit() says why.
class LineSource {
  public:
    explicit LineSource(ByteStream& in) : in_(in) {}

    Line next() {
        Line line;
        line.number = ++number_;
        if (limit_) {
            line.endOfFile = true;
            return line;
        }
        const Found found = wholeLine(line.text);
        if (found == Found::End) {
            line.endOfFile = true;
            return line;
        }
        if (found == Found::NotAtOnce) {
            int byte = take();
            if (byte < 0) {
                line.endOfFile = true;
                return line;
            }
            while (byte >= 0 && !endsLine(byte)) {
                if (line.text.size() == MaxLineBytes) {
                    limit_ = Failure{line.number, "the line is longer than " +
                                                      std::to_string(MaxLineBytes) +
                                                      " bytes; no line of a DRAV file is"};
                    line.endOfFile = true;
                    return line;
                }
                line.text += static_cast<char>(byte);
                byte = take();
            }
            if (limit_) {
                line.endOfFile = true;
                return line;
            }
        }
        // ^Z ends the text for DOS: "END^Z" is the last line.
        std::string_view text = line.text;
        while (!text.empty() && (text.back() == EndOfText || withoutTrailingBlanks(text) != text))
            text = withoutTrailingBlanks(text.back() == EndOfText ? text.substr(0, text.size() - 1)
                                                                  : text);
        line.text.resize(text.size());
        return line;
    }

    const std::optional<Failure>& limit() const { return limit_; }

  private:
    enum class Ends { NotYetSeen, Lf, Cr };
    enum class Found { Line, End, NotAtOnce };

    // The common case at one stroke: once the file's lines end with LF (or
    // CR LF), a line whose LF is in the stream's buffer, within both bounds,
    // found with memchr and taken whole. Every other case (the first line, a
    // file of CRs, a line across the buffer's end, a bound reached) goes byte
    // by byte through take(), which decides as it always has; End is the end
    // of the input as take() would have found it.
    Found wholeLine(std::string& text) {
        if (ends_ != Ends::Lf || pending_ >= 0 || read_ == MaxFileBytes)
            return Found::NotAtOnce;
        std::span<const unsigned char> bytes = in_.buffered();
        if (bytes.empty())
            return Found::End;
        bytes = bytes.first(std::min(bytes.size(), MaxFileBytes - read_));
        const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
        if (lf == nullptr)
            return Found::NotAtOnce;
        const std::size_t taken =
            static_cast<std::size_t>(static_cast<const unsigned char*>(lf) - bytes.data()) + 1;
        std::size_t length = taken - 1;
        if (length > 0 && bytes[length - 1] == '\r')
            --length; // CR LF: the CR is part of the line's end
        if (length > MaxLineBytes)
            return Found::NotAtOnce;
        text.assign(reinterpret_cast<const char*>(bytes.data()), length);
        in_.consume(taken);
        read_ += taken;
        return Found::Line;
    }

    int take() {
        if (pending_ >= 0) {
            const int byte = pending_;
            pending_ = -1;
            return byte;
        }
        if (read_ == MaxFileBytes) {
            if (in_.get() >= 0)
                limit_ = Failure{number_, "the file is larger than 1 MB (" +
                                              std::to_string(MaxFileBytes) +
                                              " bytes); a DRAV file is some 20 KB"};
            return -1;
        }
        const int byte = in_.get();
        if (byte >= 0)
            ++read_;
        return byte;
    }

    bool endsLine(int byte) {
        if (byte == '\n') {
            if (ends_ == Ends::NotYetSeen)
                ends_ = Ends::Lf;
            return true;
        }
        if (byte != '\r')
            return false;
        const int after = take();
        if (after == '\n') {
            if (ends_ == Ends::NotYetSeen)
                ends_ = Ends::Lf;
            return true;
        }
        pending_ = after;
        if (ends_ == Ends::NotYetSeen && after >= 0)
            ends_ = Ends::Cr;
        // In an LF file a CR alone is text (a trailing blank at most).
        return ends_ == Ends::Cr;
    }

    ByteStream& in_;
    int number_ = 0;
    std::size_t read_ = 0;
    int pending_ = -1;
    Ends ends_ = Ends::NotYetSeen;
    std::optional<Failure> limit_;
};

std::string inQuotes(std::string_view text) {
    std::string result(1, '"');
    result += text;
    result += '"';
    return result;
}

std::string described(const Line& line) {
    if (line.endOfFile)
        return "the end of the file";
    if (line.text.empty())
        return "an empty line";
    std::string shown;
    for (const char c : line.text.substr(0, LineShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    if (line.text.size() > LineShown || line.overlong)
        shown += "...";
    return inQuotes(shown);
}

bool isText(const Line& line, std::string_view text) {
    return !line.endOfFile && !line.overlong && line.text == text;
}

std::string headingText(int classIndex) {
    return "  " + std::string(ClassNames[classIndex]);
}

Failure expected(const Line& line, const std::string& what) {
    return {line.number, "expected " + what + ", found " + described(line)};
}

// What follows the unit lines of country c, class k.
struct Follower {
    std::string text;
    std::string description;
};

Follower followerOf(int c, int k) {
    if (k + 1 < ClassCount)
        return {headingText(k + 1), "the heading " + inQuotes(ClassNames[k + 1])};
    if (c + 1 < CountryCount)
        return {"", "an empty line before " + inQuotes(CountryNames[c + 1])};
    return {"END", inQuotes("END")};
}

// A line that is meant as a unit line: blanks, then a number or a sign.
bool looksLikeUnitLine(const Line& line) {
    if (line.endOfFile || line.text.empty() || line.text[0] != ' ')
        return false;
    const std::size_t first = line.text.find_first_not_of(' ');
    if (first == std::string::npos)
        return false;
    const char c = line.text[first];
    return (c >= '0' && c <= '9') || c == '-' || c == '+';
}

std::optional<Failure> readUnitLine(const Line& line, int c, int k, ListTextContents& contents) {
    constexpr std::size_t indent = 5;
    const std::string& text = line.text;
    if (line.overlong || text.find_first_not_of(' ') != indent)
        return expected(line, "a unit line (five spaces, the unit number, a space and the "
                              "unit's name)");
    const std::size_t numberEnd = std::min(text.find(' ', indent), text.size());
    const std::string number = text.substr(indent, numberEnd - indent);
    const bool negative = number.size() > 1 && number[0] == '-';
    const std::size_t digitsFrom = negative ? 1 : 0;
    if (number.find_first_not_of("0123456789", digitsFrom) != std::string::npos ||
        number.size() == digitsFrom)
        return expected(line, "a unit number");
    std::int64_t value = 0;
    for (std::size_t i = digitsFrom; i < number.size(); ++i)
        value = std::min<std::int64_t>(value * 10 + (number[i] - '0'), 1'000'000);
    if (negative || value < 1 || value > HighestUnitNumber)
        return Failure{line.number, "the unit number " + number + " is outside 1 to " +
                                        std::to_string(HighestUnitNumber)};

    const auto units = contents.list.ClassListUnits(c, k);
    if (units.size() == static_cast<std::size_t>(ListEntries))
        return Failure{line.number, "a 49th unit in the " + std::string(ClassNames[k]) +
                                        " list of " + std::string(CountryNames[c]) +
                                        "; a class list holds at most " +
                                        std::to_string(ListEntries) + " units"};
    if (!contents.list.CanAdd())
        return Failure{line.number, "a 452nd unit; the purchase list holds at most " +
                                        std::to_string(TotalSlots) + " units in all"};
    const auto unit = static_cast<std::int32_t>(value);
    contents.list.AddUnit(c, k, unit);
    std::string name = numberEnd < text.size() ? text.substr(numberEnd + 1) : std::string{};
    contents.unitLines.push_back({c, k, unit, line.number, std::move(name)});
    return std::nullopt;
}

std::optional<Failure> readAll(LineSource& source, ListTextContents& contents) {
    Line line = source.next();
    if (line.endOfFile)
        return expected(line, "the comment line");
    if (isText(line, CountryNames[0]))
        return expected(line, "the comment line before " + inQuotes(CountryNames[0]));
    contents.comment = line.text;

    line = source.next();
    for (int c = 0; c < CountryCount; ++c) {
        if (c > 0)
            line = source.next(); // the empty line, checked below the previous class
        if (!isText(line, CountryNames[c]))
            return expected(line, "the country " + inQuotes(CountryNames[c]));
        line = source.next();
        if (!isText(line, headingText(0)))
            return expected(line, "the heading " + inQuotes(ClassNames[0]));
        for (int k = 0; k < ClassCount; ++k) {
            const Follower follower = followerOf(c, k);
            for (line = source.next(); !isText(line, follower.text); line = source.next()) {
                if (!looksLikeUnitLine(line))
                    return expected(line, "a unit line or " + follower.description);
                if (std::optional<Failure> failure = readUnitLine(line, c, k, contents))
                    return failure;
            }
        }
    }
    // Blank lines, blanks and ^Z may follow END.
    for (line = source.next(); !line.endOfFile; line = source.next())
        if (line.text.find_first_not_of(std::string(" \t") + EndOfText) != std::string::npos)
            return expected(line, "the end of the file after " + inQuotes("END"));
    return std::nullopt;
}

} // namespace

std::string_view withoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

ListTextResult readListText(ByteStream& in, ListTextContents& contents) {
    LineSource source(in);
    auto scratch = std::make_unique<ListTextContents>();
    for (auto& country : scratch->list.PurchaseTable)
        for (ClassList& entries : country)
            entries[0] = -1;
    ListTextResult result;
    std::optional<Failure> failure = readAll(source, *scratch);
    if (failure)
        result.outcome = ListTextLoad::NotAsExpected;
    if (source.limit()) {
        result.outcome = ListTextLoad::TooLarge;
        failure = source.limit();
    }
    // A read that failed ended the lines as the end of the file would.
    if (in.readError() != 0) {
        result.outcome = ListTextLoad::CannotRead;
        result.error = in.readError();
        failure = Failure{0, std::string("cannot read it: ") + std::strerror(in.readError())};
    }
    if (failure) {
        result.line = failure->line;
        result.what = std::move(failure->what);
        return result;
    }
    contents = std::move(*scratch);
    return result;
}

ListTextResult readListTextFile(const std::string& path, ListTextContents& contents) {
    int openError = 0;
    const std::unique_ptr<FileStream> file = FileStream::open(path, openError);
    ListTextResult result;
    if (file)
        result = readListText(*file, contents);
    else
        result = {ListTextLoad::CannotOpen,
                  openError,
                  {},
                  0,
                  0,
                  std::string("cannot open it: ") + std::strerror(openError)};
    result.path = path;
    return result;
}

std::string listTextLoadMessage(const ListTextResult& result) {
    if (result.outcome == ListTextLoad::Loaded)
        return {};
    if (result.line == 0)
        return result.path + ": " + result.what;
    return result.path + ": line " + std::to_string(result.line) + ": " + result.what;
}

} // namespace rivure
