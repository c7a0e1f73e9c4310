// Placeholders for work of this subsystem that is not built yet.
#include "airsea/pending.h"
