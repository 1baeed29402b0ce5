#include "toolkit/dialogs.h"

#include "toolkit/qt/name_filters.h"
#include "toolkit/qt/qt_support.h"
#include "toolkit/shared.h"

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QStringList>

namespace rivure {

TFileName TFileName::FromText(const std::string& text) {
    return TFileName(QFile::encodeName(qt::text(text)).toStdString());
}

std::string TFileName::Text() const {
    return qt::text(QFile::decodeName(QByteArray::fromStdString(bytes_)));
}

// Each entry shows its description as given, followed by its masks where
// the description names none; the masks Qt reads from that text are set
// again as the entry's own when it is chosen, "*.*" matching every file.
std::vector<std::string> dialogNameFilters(const std::string& filter) {
    std::vector<std::string> result;
    for (const FilterEntry& entry : parseFilter(filter)) {
        std::string shown = entry.description;
        if (shown.empty() || shown.back() != ')' || shown.find('(') == std::string::npos) {
            std::string masks;
            for (const std::string& mask : entry.masks)
                masks += (masks.empty() ? "" : " ") + mask;
            shown += (shown.empty() ? "(" : " (") + masks + ")";
        }
        result.push_back(std::move(shown));
    }
    return result;
}

namespace {

// The listing's masks for the chosen entry, as the filter gives them.
void applyMasks(QFileDialog& dialog, const std::vector<FilterEntry>& entries,
                const QString& chosen) {
    const QStringList shown = dialog.nameFilters();
    const qsizetype index = shown.indexOf(chosen);
    auto* model = dialog.findChild<QFileSystemModel*>();
    if (index < 0 || index >= static_cast<qsizetype>(entries.size()) || !model)
        return;
    QStringList masks;
    for (const std::string& mask : entries[static_cast<std::size_t>(index)].masks)
        masks << (mask == "*.*" ? QStringLiteral("*") : qt::text(mask));
    model->setNameFilters(masks);
}

} // namespace

bool TFileDialog::run(bool save) {
    QFileDialog dialog(nullptr, qt::text(title_));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A typed name is taken as typed, as in an open dialog with no options.
    dialog.setFileMode(QFileDialog::AnyFile);
    if (save)
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    QStringList filters;
    for (const std::string& entry : dialogNameFilters(filter_))
        filters << qt::text(entry);
    const std::vector<FilterEntry> entries = parseFilter(filter_);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                         [&](const QString& chosen) { applyMasks(dialog, entries, chosen); });
        applyMasks(dialog, entries, filters.first());
    }
    if (!defaultExt_.empty())
        dialog.setDefaultSuffix(qt::text(defaultExt_));
    if (!initialDir_.Empty())
        dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(initialDir_.Bytes())));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    fileName_ = TFileName(QFile::encodeName(chosen.first()).toStdString());
    return true;
}

} // namespace rivure
