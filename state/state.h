#pragma once

// Everything a provider definition or a page needs of the state container.
#include "model/future.h"
#include "model/stream.h"
#include "model/subscription.h"
#include "state/asyncnotifier.h"
#include "state/asyncvalue.h"
#include "state/lifetime.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "state/providercontainer.h"
#include "state/providercycleerror.h"
#include "state/providerfamily.h"
#include "state/ref.h"
