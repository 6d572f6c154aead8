#pragma once

// No child process of this test program is left running or unreaped.
bool NoChildLeft();
