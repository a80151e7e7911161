// A module with nothing of its own: loading and freeing it costs what the loader and the
// C and C++ runtime's start and end cost, the floor of loading the plug-in.
