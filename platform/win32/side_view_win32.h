// The side view pane's window class.
#pragma once

// Registers the pane's window class and installs its calls in the pane's logic, before the
// main window is created. False when the class could not be registered: there is then no pane.
bool RegisterSideView();
