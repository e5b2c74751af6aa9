#pragma once

// Registers the screen of every section that has one. Safe to call more than once.
void registerBuiltSections();
