// Frames of the assembly being taken apart. README.md beside this file says how to
// render one frame for a look.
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
#declare PartAlone        = (Frame >= 11);

// ---- Materials -----------------------------------------------------------
// Pure hues shade along the palette's ramps and the cube's tints and shades of
// the same hue, so a shaded blue never drifts to a violet entry. Diffuse is kept
// low enough that no lit face reaches the top of its ramp: a face that clips is
// one flat shade. A soft, broad highlight turns curved parts through the pale
// tints of their own hue.
#ifndef (Identity) #declare Identity = 0; #end
#if (PartAlone)
  // The part alone shades along its pure levels only: without highlights its
  // few faces need no pale tints.
  #declare Gloss = finish { ambient 0.05 diffuse 0.52 }
#else
  #declare Gloss = finish { ambient 0.05 diffuse 0.52 specular 0.3 roughness 0.03 }
#end
#macro Paint(C, Code)
  #if (Identity)
    // Flat code colours, no light: tells the palette mapping which colour family
    // each pixel belongs to (tools/frames/families.cpp lists the codes).
    texture { pigment { color rgb Code } finish { ambient 0 diffuse 0 emission 1 } }
  #else
    texture { pigment { color srgb C } finish { Gloss } }
  #end
#end
#declare T_Red       = Paint(<1, 0, 0>, <1, 0, 0>)
#declare T_Green     = Paint(<0, 1, 0>, <0, 1, 0>)
#declare T_Blue      = Paint(<0, 0, 1>, <0, 0, 1>)
#declare T_Yellow    = Paint(<1, 1, 0>, <1, 1, 0>)
#declare T_Cyan      = Paint(<0, 1, 1>, <0, 1, 1>)
#declare T_Grey      = Paint(<0.8, 0.8, 0.8>, <1, 1, 1>)
// Lit so that tops fall on the pale step of the grey-green line and fronts well
// inside the middle one, clear of the border between them.
#declare T_GreyGreen = Paint(<0.68, 0.88, 0.66>, <0.5, 1, 0.5>)
// The cams' broad flat faces take no highlight: its faint white wash runs across
// the face at another angle than the light's fade, and where the two meet near a
// step between two reds the step breaks up into streaks. A touch darker, the near
// face stays within one red.
#if (Identity)
  #declare T_CamRed = T_Red;
#else
  #declare T_CamRed = texture { pigment { color srgb <0.9, 0, 0> } finish { ambient 0.05 diffuse 0.62 } }
#end
// Section faces are flat, like hatching on a drawing: shadows on them would
// only split one cut into several patches. They stay at the darkest reds so the
// lit red needles and pad stand out against them.
#if (Identity)
  #declare T_DarkRed = texture { pigment { color rgb <0.5, 0, 0> } finish { ambient 0 diffuse 0 emission 1 } }
#else
  #declare T_DarkRed = texture { pigment { color srgb <0.3, 0, 0> } finish { ambient 0 diffuse 0 emission 1 } }
#end

// Everything on the near side of this plane goes in a cutaway.
#macro NearHalf(Z)
  box { <-50, -50, -50>, <50, 50, Z> texture { T_DarkRed } }
#end

// ---- Helpers --------------------------------------------------------------
// Machined parts have broken edges: a rounded edge catches the light as a thin
// bright line along the top and a dark one below, which a sharp box never shows.
#macro RoundBox(A, B, E)
  #local P = A + E;
  #local Q = B - E;
  union {
    box { <A.x, P.y, P.z>, <B.x, Q.y, Q.z> }
    box { <P.x, A.y, P.z>, <Q.x, B.y, Q.z> }
    box { <P.x, P.y, A.z>, <Q.x, Q.y, B.z> }
    #for (I, 0, 1)
      #for (J, 0, 1)
        #local U = (I ? Q : P);
        #local V = (J ? Q : P);
        cylinder { <P.x, U.y, V.z>, <Q.x, U.y, V.z>, E }
        cylinder { <U.x, P.y, V.z>, <U.x, Q.y, V.z>, E }
        cylinder { <U.x, V.y, P.z>, <U.x, V.y, Q.z>, E }
        sphere { <U.x, V.y, P.z>, E }
        sphere { <U.x, V.y, Q.z>, E }
      #end
    #end
  }
#end

// A disc or short cylinder from Y0 to Y1 about the y axis with its two rims
// rounded off by E; turned into place by the caller.
#macro RoundDisc(R, Y0, Y1, E)
  union {
    cylinder { <0, Y0 + E, 0>, <0, Y1 - E, 0>, R }
    cylinder { <0, Y0, 0>, <0, Y1, 0>, R - E }
    torus { R - E, E translate y * (Y0 + E) }
    torus { R - E, E translate y * (Y1 - E) }
  }
#end
// The same about the z axis, from Z0 to Z1.
#macro RoundDiscZ(R, Z0, Z1, E)
  object { RoundDisc(R, -Z1, -Z0, E) rotate x * -90 }
#end

// A bolt's head or a nut about the y axis from Y0 to Y1, R to its corners,
// chamfered at the top.
#macro HexHead(R, Y0, Y1)
  intersection {
    prism {
      linear_sweep linear_spline Y0, Y1, 7,
      #for (I, 0, 6) <R * cos(radians(60 * I + 30)), R * sin(radians(60 * I + 30))> #end
    }
    cone { <0, Y0, 0>, R * 1.5, <0, Y1 + R * 0.4, 0>, R * 0.6 }
  }
#end

// A hex-headed bolt standing on a face at P, its axis up the y axis: a washer
// under a chamfered head, as a fitter would use.
#macro HexBolt(P, R, H)
  union {
    cylinder { <0, 0, 0>, <0, 0.06, 0>, R * 1.2 }
    HexHead(R, 0.06, 0.06 + H)
    translate P
  }
#end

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
    texture { T_CamRed }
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
#declare LoopTip = 0.55;  // the eye's far end, past the pin
#declare LoopGap = 0.42;
#declare LoopT = 0.22;
#declare PinR = 0.22;
// Each loop narrows to a neck before its round end: running straight on at full
// width, the plate reads as the rounded end of a block rather than an eye.
#declare NeckH = 0.25;
#declare CyanPart = union {
  difference {
    // Ends inside the yoke: carried on into the slot, its end face stands above
    // the slot's round end as a dark nick on top.
    cylinder { <-SleeveLen, 0, 0>, <-LoopLen - 0.2, 0, 0>, SleeveR }
    cylinder { <-SleeveLen - 1, 0, 0>, <-LoopLen - 0.3, 0, 0>, 0.26 }
  }
  // Collar on the sleeve, where the yoke's taper starts.
  cylinder { <-LoopLen - 0.8, 0, 0>, <-LoopLen - 0.55, 0, 0>, SleeveR + 0.12 }
  // Yoke joining both loops to the sleeve: a round taper from the collar down to
  // the loops' height. Trimmed to the loops' width it would show a flat on each
  // side, a crescent that reads as a flaw.
  cone { <-LoopLen - 0.55, 0, 0>, SleeveR + 0.12, <-LoopLen - 0.1, 0, 0>, SleeveR }
  // The slot between the loops begins in a round end: a flat end face there shows
  // as a small dark tooth from above. Only inside the slot: past the loops' outer
  // faces or behind the yoke its rim would stand out of the taper.
  intersection {
    cylinder { <-LoopLen - 0.1, 0, -LoopGap - 0.01>, <-LoopLen - 0.1, 0, LoopGap + 0.01>, SleeveR }
    box { <-LoopLen - 0.1, -1, -1>, <0, 1, 1> }
  }
  #for (S, -1, 1, 2)
    difference {
      union {
        prism {
          // Full height as far as the yoke reaches, so no corner of the yoke
          // shows past the taper.
          linear_sweep linear_spline 0, LoopT, 9,
          <-LoopLen - 0.1, -SleeveR>, <-LoopLen + 0.3, -SleeveR>, <-0.75, -NeckH>, <-0.2, -NeckH>,
          <-0.2, NeckH>, <-0.75, NeckH>, <-LoopLen + 0.3, SleeveR>, <-LoopLen - 0.1, SleeveR>,
          <-LoopLen - 0.1, -SleeveR>
          rotate -x * 90 scale <1, 1, -1>  // sweep along +z, profile kept upright
        }
        // The eye runs on past its pin, beyond the ring between the loops, so with
        // the part turned the far loop still shows past the ring. Its edge is
        // rounded off: lit along its top, shaded along its bottom, it sets the eye
        // apart from the flat-faced neck.
        #for (X, 0, LoopTip, LoopTip)
          cylinder { <X, 0, 0>, <X, 0, LoopT>, LoopR - LoopT / 2 }
          torus { LoopR - LoopT / 2, LoopT / 2 rotate x * 90 translate <X, 0, LoopT / 2> }
        #end
        box { <0, -LoopR + LoopT / 2, 0>, <LoopTip, LoopR - LoopT / 2, LoopT> }
        #for (Y, -1, 1, 2)
          cylinder { <0, Y * (LoopR - LoopT / 2), LoopT / 2>, <LoopTip, Y * (LoopR - LoopT / 2), LoopT / 2>, LoopT / 2 }
        #end
      }
      cylinder { <0, 0, -1>, <0, 0, 1>, PinR + 0.04 }
      translate z * (S > 0 ? LoopGap : -LoopGap - LoopT)
    }
  #end
  texture { T_Cyan }
}

// Its top stays clear of the cams' spacer above: a little larger, its lit rim
// pokes up as a pale sliver between the cyan part and the disc.
#declare CyanRing = difference {
  cylinder { <0, 0, -LoopGap + 0.03>, <0, 0, LoopGap - 0.03>, 0.86 }
  cylinder { <0, 0, -1>, <0, 0, 1>, 0.78 }
  texture { T_GreyGreen }
}
#declare CyanShaft = union {
  // Spaced so the blue shaft shows between them, and shorter than it so its lit
  // top shows beyond their ends: packed close and full length they merge into a
  // red crown on the loop's edge.
  NeedleRing(0.64, 0.09, -0.26, 0.26, 18)
  // Thick between the loops, past their rims so it shows around them, stepped
  // down to pin ends through them.
  cylinder { <0, 0, -LoopGap + 0.02>, <0, 0, LoopGap - 0.02>, 0.56 texture { T_Blue } }
  // The pin ends stand only a little out of the loops, with domed ends that shade
  // apart from the flat blue faces behind them; long ends hang in the air once the
  // part is turned.
  union {
    cylinder { <0, 0, -0.74>, <0, 0, 0.74>, PinR }
    sphere { 0, PinR scale <1, 1, 0.6> translate z * -0.74 }
    sphere { 0, PinR scale <1, 1, 0.6> translate z * 0.74 }
    texture { T_Blue }
  }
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
// Key light high above the front left, so tops, fronts and sides of the plain
// grey-green carriers land on three different shades wherever they meet, and round
// parts get a lit and a shaded side. Its fade is slight: a strong fade runs one
// flat face across two shades, and the step between them reads as a stray line.
// A weak fill from the right keeps shaded sides off the black background.
// The key light's area is sampled adaptively: only where its corners disagree
// (in a penumbra) are all 49 points traced, which gives the same picture in a
// third of the time.
light_source {
  <-10, 22, -13> color rgb 1.08 fade_distance 40 fade_power 2
  area_light <3, 0, 0>, <0, 0, 3>, 7, 7 adaptive 1 circular orient
}
light_source { <20, 4, -14> color rgb 0.3 shadowless }

#if (!CloseUp)

// The image plane stands upright and the view looks down through a shifted
// lens rather than a tilted one, so posts and stems stay vertical instead of
// leaning in towards the bottom of the frame. Aimed from the same place at the
// same point as a plain look_at camera would be.
#declare EyePos = <2.6, 8.4, -20>;
#declare Aim = <-0.1, -0.2, 0> - EyePos;
#declare AimFlat = vnormalize(<Aim.x, 0, Aim.z>);
#declare Focal = 1.41;
camera {
  perspective
  location EyePos
  direction AimFlat * Focal + y * Focal * Aim.y / vlength(<Aim.x, 0, Aim.z>)
  right <AimFlat.z, 0, -AimFlat.x> * 450 / 500
  up y
}

// Where things sit. The cams press on the cyan part's pin ends, which stand out
// of its loops; the rocker arm turns on a pin held by a post behind it.
#declare CyanAt = <1.35, 2.0, 0>;
#declare CyanTurn = -50;
#declare CamR0 = 0.95;
#declare CamLift = 0.75;
#declare SpacerR = 0.62;
// Both cams rest on their base circles with the lobes turned to either side, so
// each shows its egg shape rather than a circle.
#declare CamAt = <CyanAt.x, CyanAt.y + PinR + CamR0, 0>;
#declare EyeAt = <0.9, -0.55, 0>;
#declare EyeR = 1.3;      // eye boss
#declare BoreR = 0.92;    // eye bore
#declare NeedleR = 0.15;
#declare CupT = 0.07;     // wall of the hub's cup, just inside the bore
#declare HubR = BoreR - CupT - 2 * NeedleR - 0.02;
#declare ShaftR = BoreR - 2 * NeedleR - 0.03;
#declare StemX = -3.1;
#declare PadX = 3.35;
#declare RockerY = -0.45;
#declare FloorY = -5.4;   // top of the base plate
// Where the base plate is bolted down, as <x, z>.
#declare BaseBolts = array[4] { <-0.9, -0.75>, <2.0, -0.75>, <PadX + 0.5, -0.75>, <-0.9, 1.6> };

// Housing, pedestal and the plain carriers that belong to them.
#if (ShowHousing)
  #declare Housing = difference {
    union {
      // Body and a cover a little wider than it, so the joint shows as a lip.
      RoundBox(<-4.35, 0.8, -1.25>, <-1.85, 3.1, 1.25>, 0.08)
      RoundBox(<-4.41, 3.08, -1.31>, <-1.79, 3.3, 1.31>, 0.06)
      // Boss where the sleeve leaves the housing.
      object { RoundDisc(SleeveR + 0.3, -0.01, 0.28, 0.06) rotate z * -90 translate <-1.85, CyanAt.y, 0> }
      // Screws holding the cover at the top.
      #for (I, 0, 1)
        #for (J, 0, 1)
          HexBolt(<-4.0 + 1.8 * I, 3.3, -0.9 + 1.8 * J>, 0.14, 0.12)
        #end
      #end
    }
    // The bore runs through, past the sleeve's end, so in the cut its empty far
    // half shows as a channel shaded from its lit floor to its dark roof: the bore
    // reads as round. A little clearance shows it around the sleeve too.
    cylinder { <-4.5, CyanAt.y, 0>, <0, CyanAt.y, 0>, SleeveR + 0.08 }
    texture { T_GreyGreen }
  }
  #declare Pedestal = difference {
    union {
      cylinder { <StemX, FloorY, 0>, <StemX, 0.8, 0>, 0.72 }
      object { RoundDisc(1.3, FloorY, FloorY + 0.5, 0.08) translate x * StemX }
      // Fillet from the foot into the column, as on a casting.
      cone { <StemX, FloorY + 0.45, 0>, 0.95, <StemX, FloorY + 0.8, 0>, 0.72 }
      object { RoundDisc(0.95, 0.55, 0.8, 0.06) translate x * StemX }
      // The foot's bolts into the base plate.
      #for (I, 0, 3)
        object { HexBolt(<1.03, FloorY + 0.5, 0>, 0.15, 0.13) rotate y * (45 + 90 * I) translate x * StemX }
      #end
    }
    cylinder { <StemX, FloorY - 0.1, 0>, <StemX, 0.5, 0>, 0.28 }
    // The window where the rocker arm reaches the stem.
    box { <StemX - 0.5, RockerY - 2.4, -1>, <StemX + 1, RockerY + 0.45, 0.45> }
    texture { T_GreyGreen }
    // Its own shadows fall on its flanges as crescents that read as scooped
    // hollows rather than shade.
    no_shadow
  }
  #if (CutHousing)
    difference { object { Housing } NearHalf(0) }
    // No shadow from its section faces either: on the base plate the shadow of a
    // half pedestal is a dark stain beside the foot.
    difference { object { Pedestal } NearHalf(0) no_shadow }
  #else
    object { Housing }
    object { Pedestal }
  #end

  union {
    // Base plate under the pedestal, the pivot post and the stem at the lower right.
    RoundBox(<StemX - 1.4, FloorY - 0.35, -1.1>, <PadX + 0.8, FloorY, 1.9>, 0.08)
    #for (X, 0, 3)
      HexBolt(<BaseBolts[X].x, FloorY, BaseBolts[X].y>, 0.17, 0.14)
    #end
    // Bearing arm at the back of the housing carrying the cam shaft.
    RoundBox(<-3.0, 2.2, 1.2>, <-1.85, CamAt.y + 0.42, 2.05>, 0.06)
    RoundBox(<-2.0, CamAt.y - 0.42, 1.55>, <CamAt.x, CamAt.y + 0.42, 2.05>, 0.06)
    cylinder { <CamAt.x, CamAt.y, 1.55>, <CamAt.x, CamAt.y, 2.05>, 0.62 }
    // The boss's bush, standing a little out of it around the cam shaft.
    cylinder { <CamAt.x, CamAt.y, 1.2>, <CamAt.x, CamAt.y, 1.55>, 0.42 }
    // Pivot post behind the rocker arm holding the blue pivot shaft.
    RoundBox(<EyeAt.x - 0.42, FloorY - 0.1, 1.38>, <EyeAt.x + 0.42, EyeAt.y, 1.88>, 0.06)
    // Its foot, bolted down.
    RoundBox(<EyeAt.x - 0.75, FloorY - 0.1, 1.2>, <EyeAt.x + 0.75, FloorY + 0.18, 1.88>, 0.05)
    HexBolt(<EyeAt.x - 0.58, FloorY + 0.18, 1.5>, 0.1, 0.09)
    HexBolt(<EyeAt.x + 0.58, FloorY + 0.18, 1.5>, 0.1, 0.09)
    cylinder { <EyeAt.x, EyeAt.y, 1.38>, <EyeAt.x, EyeAt.y, 1.88>, 0.72 }
    texture { T_GreyGreen }
  }
  // Second stem at the lower right, carrying the pad. Its shadow across its own
  // disc runs as a diagonal band that makes the stem look twisted.
  union {
    cylinder { <PadX, FloorY, 0>, <PadX, RockerY - 1.45, 0>, 0.22 }
    object { RoundDisc(0.7, -3.2, -2.95, 0.05) translate x * PadX }
    // Lock nut on the stem above its disc.
    object { HexHead(0.32, -2.95, -2.75) translate x * PadX }
    object { RoundDisc(0.5, FloorY - 0.1, FloorY + 0.3, 0.06) translate x * PadX }
    texture { T_GreyGreen }
    no_shadow
  }
#end

// Cyan part, turned about its own axis in frames 5 and 6.
object {
  CyanGroup(ShowRing, ShowCyanShaft)
  #if (CyanTurned) rotate x * CyanTurn #end
  translate CyanAt
}

// Cams: the front lobe turned up to the left, the back one up to the right, so
// both show.
#if (ShowCams)
  union {
    #if (ShowFrontCam)
      Cam(CamR0, CamLift, -1.0, -0.7, -115)
      // The cam's hub, standing out of its face around the shaft.
      object { RoundDiscZ(0.52, -1.12, -0.99, 0.04) texture { T_CamRed } }
      object { RoundDiscZ(0.38, -1.6, -1.1, 0.07) texture { T_Yellow } }
    #end
    // Spacers well inside the cams' base circles: with the front cam off, the
    // near loop and the pin end in it show clear below the disc, not half hidden,
    // and the turned cyan part's ring swings behind the front one instead of
    // through it. Any smaller and the disc reads as a collar on the shaft.
    cylinder { <0, 0, -0.7>, <0, 0, -0.56>, SpacerR texture { T_Blue } }
    cylinder { <0, 0, 0.56>, <0, 0, 0.7>, SpacerR texture { T_Blue } }
    Cam(CamR0, CamLift, 0.7, 1.0, 130)
    cylinder { <0, 0, -1.0>, <0, 0, 1.8>, 0.3 texture { T_Grey } }
    translate CamAt
  }
#elseif (ShowHousing)
  // With the cams off, the shaft's end still stands out of the bearing.
  cylinder { <0, 0, 0.85>, <0, 0, 1.8>, 0.3 texture { T_Grey } translate CamAt }
#end

// Rocker arm with its pivot eye.
#if (ShowRocker)
  #declare Rocker = difference {
    union {
      // Beam from the stem to the pad.
      RoundBox(<StemX, RockerY - 0.32, -0.32>, <PadX, RockerY + 0.32, 0.32>, 0.06)
      cylinder { <StemX, RockerY, -0.32>, <StemX, RockerY, 0.32>, 0.32 }
      cylinder { <PadX, RockerY, -0.32>, <PadX, RockerY, 0.32>, 0.32 }
      // Eye boss around the pivot.
      object { RoundDiscZ(EyeR, -0.6, 0.6, 0.07) translate EyeAt }
      // Short cups over the ball head and over the pad, each open below, so most
      // of the ball and of the pad show under them.
      cylinder { <StemX, RockerY - 0.64, 0>, <StemX, RockerY, 0>, 0.52 }
      cylinder { <PadX, RockerY - 0.62, 0>, <PadX, RockerY, 0>, 0.5 }
    }
    cylinder { <EyeAt.x, EyeAt.y, -1>, <EyeAt.x, EyeAt.y, 1>, BoreR }
    // A touch smaller than the ball, so the ball's surface hides the socket's and
    // no sliver of the socket shows beside it in the cut.
    sphere { <StemX, RockerY - 1.0, 0>, 0.41 }
    cylinder { <PadX, RockerY - 1.0, 0>, <PadX, RockerY - 0.45, 0>, 0.37 }
    // The beam's near half goes over its full height, the eye boss stays whole:
    // a section through the lower half only reads as the beam's shaded underside,
    // and a cut boss would leave hardly any yellow to know the arm by. The cut
    // runs through the cups' axes, where they are widest: cut any nearer and a
    // sliver of each cup's yellow outer wall shows past the section's edge.
    #if (CutRocker)
      difference {
        box { <-50, -50, -50>, <50, 50, 0> }
        cylinder { <EyeAt.x, EyeAt.y, -50>, <EyeAt.x, EyeAt.y, 50>, EyeR + 0.01 }
        texture { T_DarkRed }
      }
    #end
    texture { T_Yellow }
  }
  object { Rocker }

  // Ball-headed stem: down the pedestal to its foot.
  union {
    sphere { <StemX, RockerY - 1.0, 0>, 0.42 }
    cylinder { <StemX, RockerY - 1.0, 0>, <StemX, FloorY + 0.1, 0>, 0.19 }
    texture { T_Green }
  }
  // Pad under the rocker's right end.
  cylinder { <PadX, RockerY - 1.45, 0>, <PadX, RockerY - 0.42, 0>, 0.38 texture { T_Red } }

  // Pivot: the near half holds the hub and its pin, the far half the shaft that
  // runs on into the post. The hub is a cup lining the near half of the bore, its
  // needles inside it around a spindle: with the needles off, the cup still fills
  // the eye, and its floor hides the far needles.
  union {
    #if (ShowFrontRoller)
      object { RoundDiscZ(1.15, -1.35, -0.72, 0.08) texture { T_Blue } }
    #end
    #if (ShowFrontNeedles) NeedleRing(BoreR - CupT - NeedleR - 0.01, NeedleR, -0.5, -0.1, 12) #end
    #if (ShowHub)
      union {
        // The cup's flange lies on the eye boss's face: a ring of its own round the
        // bore, it sets the hub apart from the pin in its middle, both grey-green.
        difference {
          union {
            cylinder { <0, 0, -0.6>, <0, 0, -0.02>, BoreR - 0.005 }
            object { RoundDiscZ(BoreR + 0.13, -0.67, -0.595, 0.03) }
          }
          cylinder { <0, 0, -0.7>, <0, 0, -0.08>, BoreR - CupT }
        }
        // Spindle, a little recessed, and the pin standing well out of it with a
        // chamfered end: seen nearly end-on, a short pin is only a light dot, a
        // long one shows its shaded side as a stub. The pin casts no shadow: on
        // the spindle's face one reads as a dark wedge cut out of it.
        cylinder { <0, 0, -0.5>, <0, 0, -0.05>, HubR }
        union {
          cylinder { <0, 0, -2.15>, <0, 0, -0.5>, 0.3 }
          cone { <0, 0, -2.15>, 0.3, <0, 0, -2.25>, 0.2 }
          no_shadow
        }
        texture { T_GreyGreen }
      }
    #end
    #if (ShowEyeShaft)
      // With the hub out they run the bore's whole length, so no bare bore wall
      // shows beside them.
      // Sixteen close the ring: through wider gaps the shaded bore wall shows as
      // olive streaks between them.
      NeedleRing(BoreR - NeedleR, NeedleR, (ShowHub ? 0.04 : -0.58), 0.58, 16)
      // Flush with the needles' ends: a recessed end face catches their shadows.
      cylinder { <0, 0, (ShowHub ? 0.02 : -0.58)>, <0, 0, 1.7>, ShaftR texture { T_Blue } }
      // Wider than the eye boss, so a broad blue crescent stands round the boss
      // above and beside it: the same size, only a hairline of it shows, and
      // its removal goes unseen.
      object { RoundDiscZ(1.65, 0.72, 1.3, 0.08) texture { T_Blue } }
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
  translate x * (SleeveLen - LoopTip - LoopR) / 2  // centre the part on the origin
  #switch (Frame)
    #case (12) scale 1.3 translate <0.3, 0.3, 0> #break
    // Loop plates turned into the line of sight, so they show as two prongs.
    #case (13) rotate x * 90 rotate y * 25 rotate x * 16.3 rotate z * 2.7 scale 1.45 #break
    #case (14) rotate z * -90 rotate y * 30 scale 1.2 #break
  #end
}

#end
