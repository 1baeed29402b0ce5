#pragma once

#include "toolkit/forms.h"

#include <string>

namespace rivure {

// The platform's file dialogs, run modally by Execute. Filter is a list of
// "description|mask" pairs joined by "|", several masks in one entry divided
// by ";": "Text files (*.txt)|*.txt|All files (*.*)|*.*". Each entry shows
// its description as given.
class TFileDialog : public TComponent {
  public:
    using TComponent::TComponent;

    const TFileName& FileName() const { return fileName_; }
    void SetTitle(const std::string& title) { title_ = title; }
    void SetFilter(const std::string& filter) { filter_ = filter; }
    void SetDefaultExt(const std::string& extension) { defaultExt_ = extension; }
    // The directory the dialog opens in; empty for the platform's choice.
    const TFileName& InitialDir() const { return initialDir_; }
    void SetInitialDir(const TFileName& directory) { initialDir_ = directory; }

    // True when the user confirmed a file; FileName changes only then.
    virtual bool Execute() = 0;

  protected:
    bool run(bool save);

  private:
    TFileName fileName_;
    std::string title_;
    std::string filter_;
    std::string defaultExt_;
    TFileName initialDir_;
};

// Asks for a file to read. A name the user types is taken as typed, whether
// or not such a file exists: opening it is the caller's to try.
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
