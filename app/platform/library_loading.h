#pragma once

// The program runs with administrator rights: what it loads comes from its own folder and the
// system's, never from a place the environment or another user chooses.

// Limits the libraries loaded at run time to the program's folder and the system's. Comes first
// in the program, before anything loads a library.
void LimitLibrarySearch();

// Removes the environment variables through which Qt would choose its plugins, platform, style,
// fonts, input method or OpenGL library, or load a library of its own. Comes before the
// application object.
void DropQtLoadingVariables();
