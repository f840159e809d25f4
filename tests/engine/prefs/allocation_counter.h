// Counts operator new calls made while a counter is alive (this test binary replaces
// the global operator new to do it).
#pragma once

namespace engine::test {

class AllocationCounter {
public:
  AllocationCounter();
  ~AllocationCounter();
  AllocationCounter(const AllocationCounter&) = delete;
  AllocationCounter& operator=(const AllocationCounter&) = delete;
  int count() const;
};

}  // namespace engine::test
