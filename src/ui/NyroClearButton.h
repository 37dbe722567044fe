#pragma once

class NyroWorkspace;
class QLineEdit;

// The clear button of a text field, with the icon Qt's style would give it from the desktop's icon
// theme, but found and read through the workspace off the main thread: Qt's own lookup reads a PNG in a
// way that loads every image plugin first, a stall of some 10 ms and 1.7 MB for the life of the process.
// The icon is looked for once per reading direction and kept; until it is there the field has no clear
// button, which only shows while the field holds text anyway. Without a workspace, Qt's own.
namespace NyroClearButton {
void enable(QLineEdit *field, NyroWorkspace *workspace);
} // namespace NyroClearButton
