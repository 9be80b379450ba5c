# Two commands set up, build and use the program on a fresh Debian machine:
#   make run    installs what running needs, builds the program, and opens the window
#   make test   installs what testing needs too, builds everything, and runs every test
# Plain `make` builds the program alone. Each command installs only the Debian
# packages it needs (scripts/deps.sh has the lists).
BUILD ?= build
JOBS  ?= $(shell nproc)
# WERROR=ON makes every compiler warning an error (CI sets it). Given on the
# command line it switches an existing build directory too; left out, a build
# directory keeps what it was configured with.
WERROR ?=

.PHONY: program deps configure display run test frames bench clean

werror_arg = -DCMAKE_COMPILE_WARNING_AS_ERROR:BOOL=$(WERROR)

# Ninja prints one progress line per step. A build directory made earlier keeps
# the generator it was made with. A recipe line rather than a target, so that it
# runs after the command's own packages are in, even under make -j.
define configure
@if [ ! -f $(BUILD)/CMakeCache.txt ]; then \
  cmake -S . -B $(BUILD) -G Ninja $(if $(WERROR),$(werror_arg)); \
elif [ -n "$(WERROR)" ] && \
     ! grep -qx 'CMAKE_COMPILE_WARNING_AS_ERROR:BOOL=$(WERROR)' $(BUILD)/CMakeCache.txt; then \
  cmake -S . -B $(BUILD) $(werror_arg); \
fi
endef

program:
	@bash scripts/deps.sh build
	$(configure)
	cmake --build $(BUILD) -j $(JOBS) --target morvane

# Everything that any command needs.
deps:
	@bash scripts/deps.sh test

configure:
	@bash scripts/deps.sh build
	$(configure)

# Before any building: a display that answers, not just a variable that names
# one. The program itself says the same when started by hand; without
# xdpyinfo (x11-utils, which `make run` does not need to install) it is left to
# say so.
display:
	@if [ -n "$${QT_QPA_PLATFORM:-}" ]; then :; \
	elif [ -n "$${DISPLAY:-}" ]; then \
	  if command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then \
	    echo "make run: the X display \"$$DISPLAY\" cannot be opened (no X server answers there, or the name is malformed); set DISPLAY to the display of a running X server" >&2; exit 1; fi; \
	elif [ -n "$${WAYLAND_DISPLAY:-}" ]; then \
	  case "$$WAYLAND_DISPLAY" in /*) socket="$$WAYLAND_DISPLAY";; *) socket="$${XDG_RUNTIME_DIR:-}/$$WAYLAND_DISPLAY";; esac; \
	  if [ ! -S "$$socket" ]; then \
	    echo "make run: the Wayland display \"$$WAYLAND_DISPLAY\" does not answer; set WAYLAND_DISPLAY to a running compositor's, or DISPLAY to an X display" >&2; exit 1; fi; \
	else \
	  echo "make run: no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set; run it from a desktop session or set DISPLAY (such as :0)" >&2; exit 1; \
	fi

# The check runs first, before anything is installed or built.
run: display
	@bash scripts/deps.sh run
	$(configure)
	cmake --build $(BUILD) -j $(JOBS) --target morvane
	$(BUILD)/player/morvane

test:
	@bash scripts/deps.sh test
	$(configure)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

frames:
	@bash scripts/deps.sh frames
	$(configure)
	cmake --build $(BUILD) -j $(JOBS) --target frames

bench:
	@bash scripts/deps.sh bench
	$(configure)
	cmake --build $(BUILD) -j $(JOBS) --target bench

clean:
	rm -rf $(BUILD)
