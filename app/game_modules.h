#pragma once

// Registers the component types of every game module built into this
// executable (after the platform's). Safe to call more than once.
void RegisterGameModules();
