#pragma once
// Running a callback once after a delay, on the main loop.
#include <functional>
#include <memory>

// Runs the callback once on the main loop after `afterDelay` seconds (the main loop's clock). A
// missing callback runs nothing. The receiver, when given, is kept alive until then.
void performBlock(std::function<void()> block, double afterDelay);
void performBlock(std::shared_ptr<const void> receiver, std::function<void()> block, double afterDelay);
