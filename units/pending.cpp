// Placeholders for work of this subsystem that is not built yet.
#include "units/pending.h"
