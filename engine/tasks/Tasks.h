#pragma once
// Everything a task coroutine needs.
#include "tasks/Awaitables.h"
#include "tasks/CancellationToken.h"
#include "tasks/RunOnWorker.h"
#include "tasks/SceneLoadAwaiter.h"
#include "tasks/Task.h"
#include "tasks/TaskScheduler.h"
#include "tasks/WhenAll.h"
