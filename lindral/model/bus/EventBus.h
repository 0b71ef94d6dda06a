#pragma once
// The event bus: the typed, synchronous publish-and-subscribe interface through which the parts
// of the program talk to each other, and the one interface the program exports to in-process
// extensions. Extensions built against these declarations publish and subscribe exactly as the
// program's own parts do.
//
// Contract:
// - An event (sEvent) is an element: its type is the event type, its attributes and children its
//   arguments. sPublisher::publish delivers it at once, on the calling thread, to the matching
//   subscriptions made at that publisher and then to the matching anonymous ones, each group in
//   the order of subscribing. A subscription to type u matches events whose type is u or derives
//   from it; the null type matches every event. Inside process(), getPublisher() is the
//   publisher delivering the event.
// - An event made by publish_event lives only for that call; events built by the caller stay the
//   caller's. A subscriber must not delete the event it handles.
// - Subscriptions (sSubscription) are made by sSubscriber::subscribe and end by unsubscribe,
//   unsubscribeAll or the death of either end; the death of a publisher leaves anonymous
//   subscriptions alone. During delivery a subscriber may subscribe, unsubscribe, publish (the
//   nested delivery runs to its end first) and delete subscribers, itself included: an ended
//   subscription is not served afterwards, every other one is served once, and a new one in the
//   same pass. A publisher destroyed during its own delivery ends it: no later subscription
//   hears that event.
// - sPublisher::pubs lists every live publisher once: a new one at the end, and the last one
//   moves into the slot of one that dies, so registering and leaving cost constant time.
// - The bus runs on the user-interface thread only and takes no locks. It reports no errors:
//   ending what is not subscribed does nothing, an event without a match reaches no one.
// - The fields of these classes and the order of their virtual functions are part of the
//   interface: extensions built against these declarations rely on both.

#include <model/bus/sEvent.h>
#include <model/bus/sPublisher.h>
#include <model/bus/sSubscriber.h>
#include <model/bus/sSubscription.h>
