// Placeholders for work of this subsystem that is not built yet.
#pragma once
