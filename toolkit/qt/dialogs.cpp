#include "toolkit/dialogs.h"

#include "toolkit/qt/name_filters.h"
#include "toolkit/qt/qt_support.h"

#include <QFile>
#include <QFileDialog>
#include <QStringList>

namespace rivure {

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

TFileName TFileName::FromText(const std::string& text) {
    return TFileName(QFile::encodeName(qt::text(text)).toStdString());
}

std::string TFileName::Text() const {
    return qt::text(QFile::decodeName(QByteArray::fromStdString(bytes_)));
}

std::vector<std::string> dialogNameFilters(const std::string& filter) {
    std::vector<std::string> result;
    if (filter.empty())
        return result;
    const std::vector<std::string> parts = split(filter, '|');
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string masks;
        for (const std::string& mask : split(parts[i + 1], ';')) {
            const std::string one = trimmed(mask);
            if (one.empty())
                continue;
            if (!masks.empty())
                masks += ' ';
            masks += one == "*.*" ? "*" : one;
        }
        if (masks.empty())
            masks.push_back('*');
        // The description usually repeats its masks in parentheses; the
        // dialog shows the ones it really applies instead.
        std::string description = trimmed(parts[i]);
        if (!description.empty() && description.back() == ')') {
            const std::size_t open = description.rfind('(');
            if (open != std::string::npos)
                description = trimmed(description.substr(0, open));
        }
        std::string entry = description;
        if (!entry.empty())
            entry += ' ';
        entry.append(1, '(').append(masks).append(1, ')');
        result.push_back(std::move(entry));
    }
    return result;
}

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
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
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
