// Placeholders for work of this subsystem that is not built yet.
#include "ui/pending.h"

int smapx, smapy, smaplx, smaply;
