// <windows.h> first, then the toolkit: its names (mbOk, idOk, ShowMessageBox)
// are none of the macros <windows.h> defines (MB_OK, IDOK, MessageBox).

#include <windows.h>

#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/forms.h"

namespace rivure::conformance {

int askWithWindowsHeaderFirst(TApplication& application) {
    static_assert(mbOk == MB_OK && idOk == IDOK && mbIconWarning == MB_ICONWARNING);
    return application.ShowMessageBox("text", "caption", mbOk | mbIconWarning);
}

} // namespace rivure::conformance
