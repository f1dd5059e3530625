// Ids of the program's resources other than strings (shared by the .rc files and the code).
#pragma once

#define IDI_QUORVEL 1
