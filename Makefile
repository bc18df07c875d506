# The two commands of the README. Each installs what it needs, configures, builds and runs.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := build/release
TESTING := build/test

.PHONY: demo test build bench clean

demo:
	scripts/bootstrap build
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DKQ_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)
	$(RELEASE)/bin/kqhost demo build/demo

test:
	scripts/bootstrap test
	cmake -S . -B $(TESTING) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKQ_SANITIZE=ON
	cmake --build $(TESTING) -j $(JOBS)
	cd $(TESTING) && ctest --output-on-failure -j $(JOBS) --timeout 900

bench:
	scripts/bootstrap bench
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DKQ_TESTS=OFF
	cmake --build $(RELEASE) -j $(JOBS)
	@for b in $(RELEASE)/bin/bench_*; do echo "== $$b"; $$b || exit 1; done

clean:
	rm -rf build
