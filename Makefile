# The whole set-up on a fresh Debian machine: `make run` or `make test`.
SANITIZE ?= 0
BUILD_TYPE ?= RelWithDebInfo
ifeq ($(SANITIZE),1)
BUILD_DIR ?= build/sanitize
CMAKE_FLAGS += -DCLAWDROP_SANITIZE=ON
else
BUILD_DIR ?= build/default
endif
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps

configure:
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds only the game itself, not the tests and benchmarks.
run: deps configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target clawdrop
	$(BUILD_DIR)/clawdrop $(ARGS)

test: deps build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Benchmarks, like tests, keep off the player's own data folder and its content cache.
bench: deps build
	@mkdir -p $(BUILD_DIR)/bench-data
	@for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; CLAWDROP_DATA_DIR=$(abspath $(BUILD_DIR))/bench-data $$b $(BENCH_ARGS) || exit 1; done

clean:
	rm -rf build
