#pragma once

#include "toolkit/forms.h"

#include <string>
#include <vector>

namespace rivure {

// The platform's file dialogs, run modally by Execute. Filter is a list of
// "description|mask" pairs joined by "|", several masks in one entry divided
// by ";": "Text files (*.txt)|*.txt|All files (*.*)|*.*". File names are in
// the file system's encoding, ready to be opened.
class TFileDialog : public TComponent {
  public:
    using TComponent::TComponent;

    const std::string& FileName() const { return fileName_; }
    void SetTitle(const std::string& title) { title_ = title; }
    void SetFilter(const std::string& filter) { filter_ = filter; }
    void SetDefaultExt(const std::string& extension) { defaultExt_ = extension; }

    // True when the user confirmed a file; FileName changes only then.
    virtual bool Execute() = 0;

  protected:
    bool run(bool save);

  private:
    std::string fileName_;
    std::string title_;
    std::string filter_;
    std::string defaultExt_;
};

// Asks for an existing file.
class TOpenDialog : public TFileDialog {
  public:
    using TFileDialog::TFileDialog;
    bool Execute() override { return run(false); }
};

// Asks for a file to write; a chosen file that exists is taken without a
// question. A name given without an extension gets DefaultExt.
class TSaveDialog : public TFileDialog {
  public:
    using TFileDialog::TFileDialog;
    bool Execute() override { return run(true); }
};

// The filter in the file dialog's own notation: one "description (masks)"
// entry per pair, masks divided by spaces, "*.*" meaning every file.
std::vector<std::string> dialogNameFilters(const std::string& filter);

} // namespace rivure
