// Placeholders for work of this subsystem that is not built yet (none at
// present).
#pragma once
