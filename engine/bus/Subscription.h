#pragma once
// The subscription token lives in core, shared by events, bus handlers, frame hooks and UI callbacks.
#include "core/Subscription.h"
