#pragma once
// Marks the public face of a platform library. The deliverables are built with hidden
// visibility; without this mark the platform's types would be hidden copies inside them.
#define KQ_API __attribute__((visibility("default")))
