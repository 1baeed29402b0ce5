#pragma once

#include "toolkit/forms.h"

#include <string>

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
    // The directory the dialog opens in; empty for the platform's choice.
    const std::string& InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& directory) { initialDir_ = directory; }

    // True when the user confirmed a file; FileName changes only then.
    virtual bool Execute() = 0;

  protected:
    bool run(bool save);

  private:
    std::string fileName_;
    std::string title_;
    std::string filter_;
    std::string defaultExt_;
    std::string initialDir_;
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

} // namespace rivure
