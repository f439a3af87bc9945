#pragma once

// Every action in one include, for scenes that use many of them.
#include "engine/action/Action.h"
#include "engine/action/ActionCamera.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/action/ActionManager.h"
