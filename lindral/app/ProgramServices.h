#pragma once

// Installs what the program's layers leave to the program: the installed-environment check,
// the language module and help for start-up and the Help menu, the sign-on wizard of new
// documents, the image conversion of the process browser's icons and the release the diagram
// painters draw for. Tests that drive the application object leave these out and install their
// own.
void InstallProgramServices();
