// Everything program code needs to build windows on the toolkit.
#pragma once

#include "platform/toolkit/button.h"
#include "platform/toolkit/container.h"
#include "platform/toolkit/control.h"
#include "platform/toolkit/label.h"
#include "platform/toolkit/layouts.h"
#include "platform/toolkit/notify_pump.h"
#include "platform/toolkit/paint_manager.h"
#include "platform/toolkit/render.h"
#include "platform/toolkit/ui_defs.h"
#include "platform/toolkit/ui_event.h"
#include "platform/toolkit/window.h"
#include "platform/toolkit/window_impl_base.h"
