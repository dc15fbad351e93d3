// The start mode, kept where the check's windows and the start-up both reach it.
#include "check/startmode.h"

bool StartCheck = false;
