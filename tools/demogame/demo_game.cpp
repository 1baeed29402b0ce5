/*
 * Builds a made-up game installation: an equipment file, and an executable that holds the
 * countries' unit lists behind a marker. makeDemoGame draws records and lists from one fixed seed;
 * equipmentBytes lays the records out as a file, rawListOf packs the lists for executableBytes to
 * embed, and writeInstallation puts both results on disk. The two files meet in the unit number: a
 * list names a record by its index plus one, and equipmentBytes stores the record in that slot.
 * Random draws come in a fixed order, so an added or moved draw changes what is drawn after it.
 */
#include "tools/demogame/demo_game.h"

#include "gamefiles/equipment.h"
#include "gamefiles/raw_list.h"
#include "model/countries.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace rivure::demo {

// A xorshift step. A state of zero would stay zero for good, so the sequence needs a non-zero one.
std::uint32_t Random::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
}

namespace {

void putByte(std::string& bytes, std::int64_t offset, unsigned char value) {
    bytes[static_cast<std::size_t>(offset)] = static_cast<char>(value);
}

// Filler that looks like an executable's data: runs of lower-case text and
// digits, and of control-range bytes, between zero bytes. No filler byte is
// an upper-case letter, so no filler string can be the marker.
void fillData(std::string& bytes, std::int64_t from, std::int64_t to, Random& random) {
    static constexpr char text[] = "abcdefghijklmnopqrstuvwxyz0123456789 .,:%-";
    std::int64_t i = from;
    while (i < to) {
        if (random.below(4) == 0) {
            // These bytes run from 1 to 63, which ends just short of '@' (64) and 'A' (65).
            const int run = 1 + random.below(64);
            for (int k = 0; k < run && i < to; ++k, ++i)
                putByte(bytes, i, static_cast<unsigned char>(1 + random.below(63)));
        } else {
            const int run = 1 + random.below(40);
            for (int k = 0; k < run && i < to; ++k, ++i)
                putByte(bytes, i, static_cast<unsigned char>(text[random.below(sizeof text - 1)]));
        }
        // One to three zeros close each run. They stop at to, as the runs do, so nothing past the
        // range is touched and an empty range stays as it was.
        for (int zeros = 1 + random.below(3); zeros > 0 && i < to; --zeros, ++i)
            putByte(bytes, i, 0);
    }
}

std::string syllableWord(Random& random, int syllables, bool capital) {
    static constexpr std::array<const char*, 24> parts{
        "ka", "ro",  "vek", "tan", "mir", "dor", "sa", "li", "bar", "nu", "gel", "tor",
        "vi", "zan", "pe",  "lon", "ur",  "ha",  "sk", "mo", "rin", "te", "ga",  "fel"};
    std::string word;
    for (int s = 0; s < syllables; ++s)
        word += parts[random.below(static_cast<int>(parts.size()))];
    // Needs at least one syllable, and relies on every part beginning with a lower-case letter.
    if (capital)
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// code indexes the table of kinds, so it must be below 18.
std::string madeUpUnitName(std::uint8_t code, Random& random) {
    static constexpr std::array<const char*, 18> kinds{
        "Rifles", "Tank",    "Scout",   "AT Gun", "Howitzer",  "Flak",
        "AD Gun", "Bunker",  "Fighter", "Bomber", "Heavy Bmr", "Patrol",
        "Escort", "Cruiser", "Barge",   "Truck",  "Convoy",    "Carrier"};
    std::string name = syllableWord(random, 2, true);
    name += ' ';
    name += std::to_string(10 + random.below(60));
    name += ' ';
    name += kinds[code];
    // The longest name the tables give just fits: 6 letters, a space, 2 digits, a space and "Heavy
    // Bmr" make 19. The cut matters only if they grow.
    if (name.size() > 19)
        name.resize(19);
    return name;
}

} // namespace

// Slot 0 stays zero and record i goes to slot i + 1, the number by which the lists name it.
std::string equipmentBytes(const std::vector<Record>& records) {
    std::string bytes(static_cast<std::size_t>(RecordsStart + RecordSize * records.size()), '\0');
    // The count's low 16 bits, low byte first.
    bytes[0] = static_cast<char>(records.size() & 0xFF);
    bytes[1] = static_cast<char>((records.size() >> 8) & 0xFF);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t start = RecordsStart + RecordSize * (i + 1);
        // The first size leaves no room for the skipped slot, so the last record grows the buffer:
        // with 2 records it holds slots 0 and 1, and the second record needs slot 2.
        if (start + RecordSize > bytes.size())
            bytes.resize(start + RecordSize, '\0');
        const std::string& name = records[i].name;
        std::memcpy(bytes.data() + start, name.data(),
                    std::min<std::size_t>(name.size(), RecordSize));
        // A name long enough to reach the class code's byte keeps its own character there.
        if (name.size() < ClassCodeOffset + 1u)
            bytes[start + ClassCodeOffset] = static_cast<char>(records[i].classCode);
    }
    return bytes;
}

// Lists are indexed by country, then class. Missing ones count as empty and those past
// CountryCount or ClassCount are ignored; lists that cannot be packed throw.
RawList rawListOf(const std::vector<std::vector<std::vector<std::int32_t>>>& lists) {
    ClassListsInOrder inOrder{};
    for (std::size_t c = 0; c < lists.size() && c < CountryCount; ++c)
        for (std::size_t k = 0; k < lists[c].size() && k < ClassCount; ++k)
            inOrder[c * ClassCount + k] = lists[c][k];
    RawList raw;
    if (!packClassLists(inOrder, raw))
        throw std::invalid_argument("the demo lists do not fit the game's raw list");
    return raw;
}

// Order in the file: filler, a zero, the 8-byte marker, a zero, MarkerGap bytes, the list at two
// bytes a value, filler. The file grows past layout.size if the list would not fit.
std::string executableBytes(const RawList& raw, const ExecutableLayout& layout) {
    const std::int64_t marker = layout.markerOffset;
    const std::int64_t list = marker + 9 + MarkerGap;
    const std::int64_t listEnd = list + 2 * RawListLength;
    std::string bytes(static_cast<std::size_t>(std::max(layout.size, listEnd)), '\0');
    Random random(layout.seed);

    fillData(bytes, 0, marker - 1, random);
    // Written over the filler, so it must come after it. The five strings with their zeros and
    // gaps take 40 + 49 + 80 = 169 bytes, hence the 200 asked for before the marker. They use no
    // random draws, so the remaining filler is the same with or without them.
    if (layout.decoys && marker - ScanStart > 200) {
        static constexpr std::array<const char*, 5> decoys{"december", "DECEMBER", "Decembers",
                                                           "xDecember", "Decem"};
        std::int64_t at = ScanStart + 40;
        for (const char* decoy : decoys) {
            putByte(bytes, at++, 0);
            for (const char* c = decoy; *c; ++c)
                putByte(bytes, at++, static_cast<unsigned char>(*c));
            putByte(bytes, at++, 0);
            at += 16;
        }
    }
    if (marker > 0)
        putByte(bytes, marker - 1, 0);
    std::memcpy(bytes.data() + marker, ListMarker, 8);
    putByte(bytes, marker + 8, 0);
    // A zero at every offset divisible by 3 keeps non-zero runs in the gap to two bytes at most.
    for (std::int64_t i = marker + 9; i < list; ++i)
        putByte(bytes, i, static_cast<unsigned char>(i % 3 == 0 ? 0 : random.below(256)));
    putListValues(bytes, list, raw);
    fillData(bytes, listEnd, static_cast<std::int64_t>(bytes.size()), random);
    return bytes;
}

DemoGame makeDemoGame() {
    Random random(20261218);
    DemoGame game;

    // How many records each class code gets; 11 to 14, 16 and 17 are codes
    // no purchase class offers.
    static constexpr std::array<int, 18> recordsPerCode{50, 80, 30, 35, 35, 20, 20, 10, 45,
                                                        30, 20, 6,  5,  5,  4,  15, 5,  5};
    std::vector<std::uint8_t> codes;
    for (std::size_t code = 0; code < recordsPerCode.size(); ++code)
        codes.insert(codes.end(), recordsPerCode[code], static_cast<std::uint8_t>(code));
    // A Fisher-Yates shuffle, so that records of one code do not lie together; the 420 codes keep
    // their counts.
    for (std::size_t i = codes.size() - 1; i > 0; --i)
        std::swap(codes[i], codes[static_cast<std::size_t>(random.below(static_cast<int>(i + 1)))]);
    for (const std::uint8_t code : codes)
        game.equipment.push_back({madeUpUnitName(code, random), code});
    // A few names with bytes of the Windows ANSI code page.
    game.equipment[2].name = "J\xE4ger 41 Rifles";
    // A hex escape takes in every hex digit after it; the k ends this one.
    game.equipment[5].name = "\x8Akoda 38 Tank";
    game.equipment[7].name = "Caf\xE9 \x80 Truck";
    // The codes follow the new names and must be set before the units are sorted into classes
    // below.
    game.equipment[2].classCode = 0;
    game.equipment[5].classCode = 1;
    game.equipment[7].classCode = 15;

    std::array<std::vector<std::int32_t>, ClassCount> unitsOfClass;
    for (std::size_t i = 0; i < game.equipment.size(); ++i)
        for (int k = 0; k < ClassCount; ++k)
            if (game.equipment[i].classCode == ClassCode(k))
                unitsOfClass[k].push_back(static_cast<std::int32_t>(i + 1));

    // Each list starts within one of its class's weight: a weight of 5 gives 4 to 6 units.
    static constexpr std::array<int, ClassCount> weight{5, 6, 3, 3, 3, 2, 2, 1, 3, 2, 1, 2};
    std::vector<std::vector<int>> sizes(CountryCount, std::vector<int>(ClassCount));
    int total = 0;
    for (int c = 0; c < CountryCount; ++c)
        for (int k = 0; k < ClassCount; ++k) {
            sizes[c][k] = std::max(0, weight[k] + random.below(3) - 1);
            total += sizes[c][k];
        }
    // Random single steps bring the sum to exactly TotalSlots. A draw that cannot move the right
    // way is repeated, and with at most 12 units a list, TotalSlots must not exceed 12 *
    // CountryCount * ClassCount or the loop would not end.
    while (total != TotalSlots) {
        const int c = random.below(CountryCount);
        const int k = random.below(ClassCount);
        if (total > TotalSlots && sizes[c][k] > 0) {
            --sizes[c][k];
            --total;
        } else if (total < TotalSlots && sizes[c][k] < 12) {
            ++sizes[c][k];
            ++total;
        }
    }
    game.lists.assign(CountryCount, std::vector<std::vector<std::int32_t>>(ClassCount));
    for (int c = 0; c < CountryCount; ++c)
        for (int k = 0; k < ClassCount; ++k) {
            // A fresh copy for each list: a picked unit is erased, so it cannot come twice in one
            // list but may come in another country's. An empty pool ends the list below its
            // planned size.
            std::vector<std::int32_t> pool = unitsOfClass[k];
            for (int n = 0; n < sizes[c][k] && !pool.empty(); ++n) {
                const auto pick =
                    static_cast<std::size_t>(random.below(static_cast<int>(pool.size())));
                game.lists[c][k].push_back(pool[pick]);
                pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
            }
            std::sort(game.lists[c][k].begin(), game.lists[c][k].end());
        }
    return game;
}

void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in error, so this one test after the flush catches
    // those too.
    if (!out.flush())
        throw std::runtime_error("cannot write " + file.string());
}

std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    // Stream buffer iterators skip no white space, so every byte is kept.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Directories come first, since opening a file does not create them. Existing files are
// overwritten, and a failure at the second leaves the first in place.
void writeInstallation(const std::filesystem::path& game, const std::string& executable,
                       const std::string& equipment, const std::string& exeDir,
                       const std::string& exeName, const std::string& datDir,
                       const std::string& eqpName) {
    std::filesystem::create_directories(game / exeDir);
    std::filesystem::create_directories(game / datDir);
    writeBytes(game / exeDir / exeName, executable);
    writeBytes(game / datDir / eqpName, equipment);
}

} // namespace rivure::demo
