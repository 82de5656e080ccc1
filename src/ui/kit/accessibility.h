#pragma once

namespace kalinor {

// Installs what screen readers see of the kit's own controls, once however often it is called:
// the rail and the bottom bar are tab lists of named tabs, a segmented button's options are
// radio buttons, and so is a row button marked as one choice of its list (property "choice"),
// a collapsible header is an expandable button, a select field is a combo box
// named by its label, valued by its choice, described by its error; a control with an open popup
// (the select field's list, the date button's calendar) shows it as its last child, and the popup
// names the control as its parent, because the application does not list popups among its windows.
void installKitAccessibility();

} // namespace kalinor
