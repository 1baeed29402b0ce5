#include "platform/download.h"
#include "platform/per_platform.h"
#include "platform/whole_file.h"

namespace rivure {

// In the browser the file system is the page's memory: the file is written
// there as anywhere, then handed to the user as a download.
WriteOutcome writeFile(const std::string& path, std::span<const std::string_view> pieces,
                       const WriteRules& rules, std::string& error) {
    const WriteOutcome outcome = writeFilePosix(path, pieces, rules, error);
    if (outcome != WriteOutcome::Written || offerAsDownload(path, error))
        return outcome;
    return WriteOutcome::NotWritten;
}

} // namespace rivure
