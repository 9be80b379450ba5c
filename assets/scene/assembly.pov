// Frames of the assembly being taken apart. Render one frame with
//   povray +Iassembly.pov +W450 +H500 Declare=Frame=N
#version 3.7;
global_settings { assumed_gamma 1.0 }

#ifndef (Frame) #declare Frame = 0; #end

// ---- What each frame shows ------------------------------------------------
#declare ShowFrontRoller  = (Frame < 1);
#declare CutRocker        = (Frame >= 2);
#declare ShowFrontCam     = (Frame < 3);
#declare ShowFrontNeedles = (Frame < 4);
#declare CyanTurned       = (Frame = 5 | Frame = 6);
#declare CutHousing       = (Frame >= 6);
#declare ShowCams         = (Frame < 8);
#declare ShowHub          = (Frame < 8);
#declare ShowRing         = (Frame < 9);
#declare ShowEyeShaft     = (Frame < 9);
#declare ShowHousing      = (Frame < 10);
#declare ShowRocker       = (Frame < 11);
#declare ShowCyanShaft    = (Frame < 11);
#declare CloseUp          = (Frame >= 12);

// ---- Materials -----------------------------------------------------------
// Flat matte finishes: highlights would land on near-white palette entries
// and speckle, while plain diffuse shading bands cleanly into the ramps.
// Pure hues shade along the palette's own ramps, so a shaded blue never
// drifts to a violet cube entry.
#declare Matte = finish { ambient 0.1 diffuse 0.85 }
#declare T_Red       = texture { pigment { color srgb <1, 0, 0> } finish { Matte } }
// Section faces are flat, like hatching on a drawing: shadows on them would
// only split one cut into several patches.
#declare T_DarkRed   = texture { pigment { color srgb <0.5, 0, 0> } finish { ambient 0 diffuse 0 emission 1 } }
#declare T_Green     = texture { pigment { color srgb <0, 1, 0> } finish { Matte } }
#declare T_Blue      = texture { pigment { color srgb <0, 0, 1> } finish { Matte } }
#declare T_Yellow    = texture { pigment { color srgb <1, 1, 0> } finish { Matte } }
#declare T_Cyan      = texture { pigment { color srgb <0, 1, 1> } finish { Matte } }
#declare T_Grey      = texture { pigment { color srgb <0.8, 0.8, 0.8> } finish { Matte } }
#declare T_GreyGreen = texture { pigment { color srgb <0.6, 0.78, 0.58> } finish { Matte } }

// Everything on the near side of this plane goes in a cutaway.
#macro NearHalf(Z)
  box { <-50, -50, -50>, <50, 50, Z> texture { T_DarkRed } }
#end

// ---- Helpers --------------------------------------------------------------
// A ring of needle rollers about the z axis.
#macro NeedleRing(R, Rn, Z0, Z1, Count)
  union {
    #local I = 0;
    #while (I < Count)
      cylinder { <R, 0, Z0>, <R, 0, Z1>, Rn rotate z * (360 * I / Count) }
      #local I = I + 1;
    #end
    texture { T_Red }
  }
#end

// A cam disc in the xy plane, lobe pointing along -y (down), from Z0 to Z1 along z.
#macro Cam(R0, Lift, Z0, Z1, Turn)
  prism {
    linear_sweep linear_spline Z0, Z1, 73,
    #local I = 0;
    #while (I <= 72)
      #local A = I * 5;
      // Lobe centred on 90 degrees, smooth rise over +-80 degrees; the turn
      // below flips it to point down.
      #local D = abs(mod(A - 90 + 540, 360) - 180);
      #local R = R0 + (D < 80 ? Lift * pow(cos(radians(D * 90 / 80)), 2) : 0);
      <R * cos(radians(A)), R * sin(radians(A))>
      #local I = I + 1;
    #end
    rotate x * 90  // prism sweeps along y; turn it so it sweeps along z
    rotate z * Turn
    texture { T_Red }
  }
#end

// ---- Cyan part: sleeve along +x, two loops at its right end --------------
// Local frame: the loops' pin axis is the z axis through the origin; the sleeve
// runs from x = -SleeveLen to x = -LoopLen. The loops are smaller than the needle
// circle between them, so with the ring gone the needles show past the loops.
#declare LoopLen = 1.8;
#declare SleeveLen = 4.6;
#declare SleeveR = 0.6;
#declare LoopR = 0.48;
#declare LoopGap = 0.42;
#declare LoopT = 0.22;
#declare PinR = 0.19;
#declare CyanPart = union {
  difference {
    cylinder { <-SleeveLen, 0, 0>, <-LoopLen + 0.1, 0, 0>, SleeveR }
    cylinder { <-SleeveLen - 1, 0, 0>, <-LoopLen - 0.3, 0, 0>, 0.26 }
  }
  // Collar where the sleeve leaves the housing.
  cylinder { <-LoopLen - 0.35, 0, 0>, <-LoopLen - 0.1, 0, 0>, SleeveR + 0.12 }
  // Yoke joining both loops to the sleeve.
  box { <-LoopLen - 0.1, -SleeveR, -LoopGap - LoopT>, <-LoopLen + 0.3, SleeveR, LoopGap + LoopT> }
  #for (S, -1, 1, 2)
    difference {
      union {
        prism {
          linear_sweep linear_spline 0, LoopT, 5,
          <-LoopLen + 0.2, -SleeveR>, <-0.3, -LoopR>, <-0.3, LoopR>, <-LoopLen + 0.2, SleeveR>,
          <-LoopLen + 0.2, -SleeveR>
          rotate -x * 90 scale <1, 1, -1>  // sweep along +z, profile kept upright
        }
        cylinder { <0, 0, 0>, <0, 0, LoopT>, LoopR }
        box { <-0.3, -LoopR, 0>, <0, LoopR, LoopT> }
      }
      cylinder { <0, 0, -1>, <0, 0, 1>, PinR + 0.01 }
      translate z * (S > 0 ? LoopGap : -LoopGap - LoopT)
    }
  #end
  texture { T_Cyan }
}

#declare CyanRing = difference {
  cylinder { <0, 0, -LoopGap + 0.03>, <0, 0, LoopGap - 0.03>, 0.9 }
  cylinder { <0, 0, -1>, <0, 0, 1>, 0.64 }
  texture { T_GreyGreen }
}
#declare CyanShaft = union {
  NeedleRing(0.53, 0.09, -LoopGap + 0.05, LoopGap - 0.05, 11)
  // Thick between the loops, stepped down to pin ends through them.
  cylinder { <0, 0, -LoopGap + 0.02>, <0, 0, LoopGap - 0.02>, 0.42 texture { T_Blue } }
  cylinder { <0, 0, -LoopGap - LoopT - 0.14>, <0, 0, LoopGap + LoopT + 0.14>, PinR texture { T_Blue } }
}

#macro CyanGroup(WithRing, WithShaft)
  union {
    object { CyanPart }
    #if (WithRing) object { CyanRing } #end
    #if (WithShaft) object { CyanShaft } #end
  }
#end

// ---- Scene ----------------------------------------------------------------
background { color rgb 0 }
// Key light high at the front left so top, front and side faces each get their
// own shade; a weak fill from the right keeps shaded sides off black.
light_source { <-9, 30, -14> color rgb 0.9 parallel point_at <0, 0, 0> shadowless }
light_source { <20, 4, -12> color rgb 0.3 parallel point_at <0, 0, 0> shadowless }

#if (!CloseUp)

camera {
  perspective
  location <2.6, 8.4, -20>
  look_at <-0.3, 0.25, 0>
  right x * 450 / 500
  up y
  angle 27
}

// Where things sit.
#declare CyanAt = <1.35, 2.0, 0>;
#declare CyanTurn = 90;
#declare EyeAt = <0.9, -0.55, 0>;
#declare CamAt = <1.5, 3.75, 0>;
#declare CamTurn = -8;
#declare StemX = -3.1;
#declare PadX = 3.35;
#declare RockerY = -0.45;

// Housing and pedestal.
#if (ShowHousing)
  #declare Housing = difference {
    box { <-4.35, 0.8, -1.25>, <-1.85, 3.3, 1.25> }
    cylinder { <CyanAt.x - SleeveLen - 0.1, CyanAt.y, 0>, <0, CyanAt.y, 0>, SleeveR + 0.02 }
    texture { T_GreyGreen }
  }
  #declare Pedestal = difference {
    union {
      cylinder { <StemX, -5.0, 0>, <StemX, 0.8, 0>, 0.72 }
      cylinder { <StemX, -5.4, 0>, <StemX, -4.9, 0>, 1.3 }
      cylinder { <StemX, 0.55, 0>, <StemX, 0.8, 0>, 0.95 }
    }
    cylinder { <StemX, -5.0, 0>, <StemX, 0.5, 0>, 0.28 }
    // The window where the rocker arm reaches the stem.
    box { <StemX - 0.45, RockerY - 1.6, -1>, <StemX + 1, RockerY + 0.45, 0.45> }
    texture { T_GreyGreen }
  }
  #if (CutHousing)
    difference { object { Housing } NearHalf(0) }
    difference { object { Pedestal } NearHalf(0) }
  #else
    object { Housing }
    object { Pedestal }
  #end

  // Second stem at the lower right, carrying the pad.
  union {
    cylinder { <PadX, -4.6, 0>, <PadX, RockerY - 0.9, 0>, 0.22 }
    cylinder { <PadX, -3.2, 0>, <PadX, -2.95, 0>, 0.7 }
    cylinder { <PadX, -4.75, 0>, <PadX, -4.5, 0>, 0.45 }
    texture { T_GreyGreen }
  }
#end

// Cyan part, turned about its own axis in frames 5 and 6.
object {
  CyanGroup(ShowRing, ShowCyanShaft)
  #if (CyanTurned) rotate x * CyanTurn #end
  translate CyanAt
}

// Cams.
#if (ShowCams)
  union {
    #if (ShowFrontCam)
      Cam(1.0, 0.8, -1.3, -0.9, CamTurn)
      cylinder { <0, 0, -2.2>, <0, 0, -1.3>, 0.42 texture { T_Yellow } }
    #end
    cylinder { <0, 0, -0.85>, <0, 0, -0.7>, 1.02 texture { T_Blue } }
    cylinder { <0, 0, 0.7>, <0, 0, 0.85>, 1.02 texture { T_Blue } }
    Cam(1.0, 0.8, 0.9, 1.3, CamTurn)
    cylinder { <0, 0, -1.35>, <0, 0, 2.0>, 0.3 texture { T_Grey } }
    translate CamAt
  }
#end

// Rocker arm with its pivot eye.
#if (ShowRocker)
  #declare Rocker = difference {
    union {
      // Beam from the stem to the pad.
      box { <StemX, RockerY - 0.32, -0.32>, <PadX, RockerY + 0.32, 0.32> }
      cylinder { <StemX, RockerY, -0.32>, <StemX, RockerY, 0.32>, 0.32 }
      cylinder { <PadX, RockerY, -0.32>, <PadX, RockerY, 0.32>, 0.32 }
      // Eye boss around the pivot.
      cylinder { <EyeAt.x, EyeAt.y, -0.6>, <EyeAt.x, EyeAt.y, 0.6>, 0.95 }
      // Cups over the ball head and over the pad.
      cylinder { <StemX, RockerY - 1.05, 0>, <StemX, RockerY, 0>, 0.42 }
      cylinder { <PadX, RockerY - 0.8, 0>, <PadX, RockerY, 0>, 0.5 }
    }
    cylinder { <EyeAt.x, EyeAt.y, -1>, <EyeAt.x, EyeAt.y, 1>, 0.62 }
    sphere { <StemX, RockerY - 0.75, 0>, 0.34 }
    cylinder { <PadX, RockerY - 1.0, 0>, <PadX, RockerY - 0.45, 0>, 0.4 }
    // Only the lower near quarter goes, so the arm still reads as yellow.
    #if (CutRocker) box { <-50, -50, -50>, <50, RockerY + 0.08, -0.12> texture { T_DarkRed } } #end
    texture { T_Yellow }
  }
  object { Rocker }

  // Ball-headed stem: down the pedestal to its foot.
  union {
    sphere { <StemX, RockerY - 0.75, 0>, 0.33 }
    cylinder { <StemX, RockerY - 0.75, 0>, <StemX, -4.9, 0>, 0.19 }
    texture { T_Green }
  }
  // Pad under the rocker's right end.
  cylinder { <PadX, RockerY - 0.9, 0>, <PadX, RockerY - 0.5, 0>, 0.38 texture { T_Red } }

  // Pivot: the near half holds the hub and pin, the far half the shaft.
  union {
    #if (ShowFrontRoller)
      cylinder { <0, 0, -1.3>, <0, 0, -0.75>, 0.85 texture { T_Blue } }
    #end
    #if (ShowFrontNeedles) NeedleRing(0.52, 0.09, -0.62, -0.02, 14) #end
    #if (ShowHub)
      cylinder { <0, 0, -0.7>, <0, 0, -0.02>, 0.42 texture { T_GreyGreen } }
      cylinder { <0, 0, -1.45>, <0, 0, -0.7>, 0.22 texture { T_GreyGreen } }
    #end
    #if (ShowEyeShaft)
      NeedleRing(0.52, 0.09, 0.02, 0.6, 14)
      cylinder { <0, 0, 0.02>, <0, 0, 1.35>, 0.42 texture { T_Blue } }
      cylinder { <0, 0, 0.75>, <0, 0, 1.3>, 0.85 texture { T_Blue } }
    #end
    translate EyeAt
  }
#end

#else

// Close-ups of the cyan part alone.
camera {
  perspective
  location <2.5, 4.5, -15>
  look_at <0, 0, 0>
  right x * 450 / 500
  up y
  angle 31
}

object {
  CyanGroup(false, false)
  translate x * (SleeveLen - LoopR) / 2  // centre the part on the origin
  #switch (Frame)
    #case (12) scale 1.3 translate <0.75, 0.3, 0> #break
    #case (13) rotate x * 90 rotate y * 25 scale 1.45 #break
    #case (14) rotate z * -90 rotate y * 30 scale 1.2 #break
  #end
}

#end
