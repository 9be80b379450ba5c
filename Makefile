# Two commands set up, build and use the program on a fresh Debian machine:
#   make run    installs what is missing, builds, and opens the window
#   make test   installs what is missing, builds, and runs every test
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: deps build run test frames bench clean

deps:
	@bash scripts/deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$${DISPLAY:-}$${WAYLAND_DISPLAY:-}" ]; then \
	  echo "morvane needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set." >&2; exit 1; fi
	$(BUILD)/player/morvane

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

frames: build
	cmake --build $(BUILD) --target frames

bench: build
	cmake --build $(BUILD) --target bench

clean:
	rm -rf $(BUILD)
