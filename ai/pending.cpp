// Placeholders for work of this subsystem that is not built yet.
#include "ai/pending.h"

#include "ai/city.h"
#include "engine/pending.h"

void ProcessCity(City& city) { pending::Call("ProcessCity", std::to_string(&city - Cities)); }
