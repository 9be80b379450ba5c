# Two commands set up, build and use the program on a fresh Debian machine:
#   make run    installs what is missing, builds the program, and opens the window
#   make test   installs what is missing, builds everything, and runs every test
# Plain `make` builds the program alone.
BUILD ?= build
JOBS  ?= $(shell nproc)

.PHONY: program deps configure display run test frames bench clean

program: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target morvane

deps:
	@bash scripts/deps.sh

# Ninja prints one progress line per step. A build directory made earlier keeps
# the generator it was made with.
configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -G Ninja

# Before any building: a display that answers, not just a variable that names
# one. The program itself says the same when started by hand; without
# xdpyinfo (a fresh machine, before deps) it is left to say so.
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

# The check runs first even under make -j.
run: display
	@$(MAKE) --no-print-directory program
	$(BUILD)/player/morvane

test: deps configure
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

frames: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target frames

bench: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target bench

clean:
	rm -rf $(BUILD)
