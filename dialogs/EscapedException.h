// Exceptions that reach a procedure the system calls (a window, dialog or subclass
// procedure, a hook, an enumeration callback). Between such a procedure and the code that
// ran the message loop lie the system's own frames, which the 32-bit build's exception
// model cannot unwind: the exception would end in std::terminate. So each such procedure
// catches everything and keeps it here; that ends every modal loop and the message loop
// (WM_QUIT), and the framework throws it again where only the program's own frames lie
// above: after a modal dialog's loop and after each step of a message loop. The entry
// function's catch-all then ends the program as for any other exception.
// GUI thread only.
#pragma once

// In a catch-all: keeps the exception being handled, unless one is kept already (the first
// one wins), and posts WM_QUIT.
void KeepEscapedException();

// True while an exception is kept: the program is ending, and no handler runs any more.
bool HasEscapedException();

// Throws the kept exception, if there is one, and keeps it no longer.
void ThrowEscapedException();
