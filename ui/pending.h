// Placeholders for interface work that is not built yet.
#pragma once

#include <cstdint>

#include "engine/font.h"
#include "ui/bpx.h"
#include "ui/interface.h"
#include "ui/widget_kinds.h"
#include "ui/widgets.h"
