// Resource ids shared by the resource script and the window.
#pragma once

// The program's icon: the first icon group, the one Explorer shows.
#define IDI_EDITOR 1
