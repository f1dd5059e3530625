// The app tests include the shared folder helper by this name.
#pragma once

#include "tests/common/TempFolder.h"
