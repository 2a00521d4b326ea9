#pragma once
// A plain top-level window of the main window's class that takes part in the instance protocol the
// way the main window's engine does: it answers the registered messages, posts "Tarn InitPost" when
// created, then hands the command-line file to itself and stops answering busy. It stands where the
// real main window will be created.
#include "app/TarnStartUp.h"

TMainWindowClass StandInMainWindowClass();
