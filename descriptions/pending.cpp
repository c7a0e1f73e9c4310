// Placeholders for work of this subsystem that is not built yet.
#include "descriptions/pending.h"
