#pragma once

// Everything a provider definition or a page needs of the state container.
//
//   inline const NotifierProvider<FilterNotifier> filterProvider{"filterProvider"};
//   inline const StreamProviderFamily<std::vector<Plan>, bool> plansProvider{
//       "plansProvider", [](Ref& ref, const bool& includeDeleted) {
//         const auto filter = ref.watch(filterProvider);   // rebuilt when the filter changes
//         return plansDao(ref).watchPlans(includeDeleted || filter.includeDeleted);
//       }};
//
//   // A page holds the subscription and rebuilds from the loading / data / error value:
//   m_plans = container.listen(plansProvider(false), [this](const AsyncValue<std::vector<Plan>>& v)
//   {
//     rebuild(v);
//   });
//   rebuild(container.read(plansProvider(false)));
//   container.notifier(filterProvider).reset();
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
