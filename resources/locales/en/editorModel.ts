<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>editorModel</name>
    <message>
        <source>category_all</source>
        <translation>All</translation>
    </message>
    <message>
        <source>category_artistic</source>
        <translation>Artistic</translation>
    </message>
    <message>
        <source>category_basic</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source>category_featured</source>
        <translation>Featured</translation>
    </message>
    <message>
        <source>category_fade</source>
        <translation>Fade</translation>
    </message>
    <message>
        <source>category_crossblur</source>
        <translation>Cross blur</translation>
    </message>
    <message>
        <source>category_circle</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>category_blocks</source>
        <translation>Blocks</translation>
    </message>
    <message>
        <source>category_geometric</source>
        <translation>Geometric</translation>
    </message>
    <message>
        <source>category_ripple</source>
        <translation>Ripple</translation>
    </message>
    <message>
        <source>category_warp</source>
        <translation>Warp</translation>
    </message>
    <message>
        <source>category_wipe</source>
        <translation>Wipe</translation>
    </message>
    <message>
        <source>category_zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>FadeInFadeOut</source>
        <translation>Fade to Black</translation>
    </message>
    <message>
        <source>KenBurnsIntense</source>
        <translation>Pan and Zoom Intense</translation>
    </message>
    <message>
        <source>KenBurnsSharp</source>
        <translation>Pan and Zoom Sharp</translation>
    </message>
    <message>
        <source>KenBurnsSmooth</source>
        <translation>Pan and Zoom Smooth</translation>
    </message>
    <message>
        <source>BlurIn</source>
        <translation>Blur In</translation>
    </message>
    <message>
        <source>BlurInOut</source>
        <translation>Blur In and Out</translation>
    </message>
    <message>
        <source>BlurOut</source>
        <translation>Blur Out</translation>
    </message>
    <message>
        <source>Origami4PleatsRight</source>
        <translation>Origami Four Pleats</translation>
    </message>
    <message>
        <source>OrigamiValley</source>
        <translation>Origami Valley</translation>
    </message>
    <message>
        <source>Origami2Flaps</source>
        <translation>Origami Two Flaps</translation>
    </message>
    <message>
        <source>SmearDown</source>
        <translation>Smear Down</translation>
    </message>
    <message>
        <source>SmearLeft</source>
        <translation>Smear Left</translation>
    </message>
    <message>
        <source>SmearLeftDown</source>
        <translation>Smear Left Down</translation>
    </message>
    <message>
        <source>SmearRight</source>
        <translation>Smear Right</translation>
    </message>
    <message>
        <source>SmearRightDown</source>
        <translation>Smear Right Down</translation>
    </message>
    <message>
        <source>SmearUp</source>
        <translation>Smear Up</translation>
    </message>
    <message>
        <source>BarnDoorCorners</source>
        <translation>Barn Door Diamond</translation>
    </message>
    <message>
        <source>BarnDoorHorisontal</source>
        <translation>Barn Door Horizontal</translation>
    </message>
    <message>
        <source>BarnDoorVertical</source>
        <translation>Barn Door Vertical</translation>
    </message>
    <message>
        <source>CircleOut</source>
        <translation>Circle Out</translation>
    </message>
    <message>
        <source>CircleIn</source>
        <translation>Circle In</translation>
    </message>
    <message>
        <source>SlidingDoorVertical</source>
        <translation>Sliding Door Vertical</translation>
    </message>
    <message>
        <source>SlidingDoorHorisontal</source>
        <translation>Sliding Door Horizontal</translation>
    </message>
    <message>
        <source>SlideRight</source>
        <translation>Slide Right</translation>
    </message>
    <message>
        <source>SlideDown</source>
        <translation>Slide Down</translation>
    </message>
    <message>
        <source>SlideRightDown</source>
        <translation>Slide Right Down</translation>
    </message>
    <message>
        <source>RadialClockwise</source>
        <translation>Radial Clockwise</translation>
    </message>
    <message>
        <source>RadialCounterclockwise</source>
        <translation>Radial Counterclockwise</translation>
    </message>
    <message>
        <source>DirectCrossFadeUp</source>
        <translation>Directional Fade Up</translation>
    </message>
    <message>
        <source>DirectCrossFadeDown</source>
        <translation>Directional Fade Down</translation>
    </message>
    <message>
        <source>DirectCrossFadeLeftUp</source>
        <translation>Directional Fade Left Up</translation>
    </message>
    <message>
        <source>DirectCrossFadeRightUp</source>
        <translation>Directional Fade Right Up</translation>
    </message>
    <message>
        <source>DirectCrossFadeLeft</source>
        <translation>Directional Fade Left</translation>
    </message>
    <message>
        <source>DirectCrossFadeRight</source>
        <translation>Directional Fade Right</translation>
    </message>
    <message>
        <source>WipeCornerRightSmooth</source>
        <translation>Wipe Corner Right</translation>
    </message>
    <message>
        <source>WipeDownSmooth</source>
        <translation>Wipe Down</translation>
    </message>
    <message>
        <source>WipeRightSmooth</source>
        <translation>Wipe Right</translation>
    </message>
    <message>
        <source>WipeRightDownSmooth</source>
        <translation>Wipe Right Down</translation>
    </message>
    <message>
        <source>MatrixMediumBlocksSmooth</source>
        <translation>Matrix Medium Blocks</translation>
    </message>
    <message>
        <source>MatrixSmallBlocksSmooth</source>
        <translation>Matrix Small Blocks</translation>
    </message>
    <message>
        <source>Ripple2WavesFromCenter</source>
        <translation>Ripple Two Waves</translation>
    </message>
    <message>
        <source>Ripple2WavesRightUp</source>
        <translation>Ripple Two Waves Right Up</translation>
    </message>
    <message>
        <source>Ripple3WavesLeftDown</source>
        <translation>Ripple Three Waves Left Down</translation>
    </message>
    <message>
        <source>Ripple4WavesRightDown</source>
        <translation>Ripple Four Waves Right Down</translation>
    </message>
    <message>
        <source>SnakeThinSharp</source>
        <translation>Snake Thin</translation>
    </message>
    <message>
        <source>SnakeMidThickSmooth</source>
        <translation>Snake Medium</translation>
    </message>
    <message>
        <source>SnakeTickSmooth</source>
        <translation>Snake Thick</translation>
    </message>
    <message>
        <source>Warp1WaveFromCenter</source>
        <translation>Warp One Wave</translation>
    </message>
    <message>
        <source>Warp2WavesLeftDown</source>
        <translation>Warp Two Waves Left Down</translation>
    </message>
    <message>
        <source>Warp3WavesRightUp</source>
        <translation>Warp Three Waves Right Up</translation>
    </message>
    <message>
        <source>Cross Zoom - In</source>
        <translation>Cross Zoom In</translation>
    </message>
    <message>
        <source>Cross Zoom - Out</source>
        <translation>Cross Zoom Out</translation>
    </message>
    <message>
        <source>Cross Zoom - In - Out</source>
        <translation>Cross Zoom In and Out</translation>
    </message>
    <message>
        <source>Scale - In</source>
        <translation>Scale In</translation>
    </message>
    <message>
        <source>Scale - Out</source>
        <translation>Scale Out</translation>
    </message>
    <message>
        <source>Blinds - Down</source>
        <translation>Blinds Down</translation>
    </message>
    <message>
        <source>Push - Right</source>
        <translation>Push Right</translation>
    </message>
    <message>
        <source>Push - Left</source>
        <translation>Push Left</translation>
    </message>
    <message>
        <source>Push - Down</source>
        <translation>Push Down</translation>
    </message>
    <message>
        <source>Push - Up</source>
        <translation>Push Up</translation>
    </message>
    <message>
        <source>Lens - Right Down</source>
        <translation>Lens Right Down</translation>
    </message>
    <message>
        <source>Lens - Right Up</source>
        <translation>Lens Right Up</translation>
    </message>
    <message>
        <source>Lens - From Center</source>
        <translation>Lens From Centre</translation>
    </message>
    <message>
        <source>Spiral - Left Up</source>
        <translation>Spiral Left Up</translation>
    </message>
    <message>
        <source>Spiral - Right Down</source>
        <translation>Spiral Right Down</translation>
    </message>
    <message>
        <source>Spiral - From Center</source>
        <translation>Spiral From Centre</translation>
    </message>
    <message>
        <source>Shatter - Large Blocks</source>
        <translation>Shatter Large Blocks</translation>
    </message>
    <message>
        <source>Shatter - Large Blocks Down</source>
        <translation>Shatter Large Blocks Down</translation>
    </message>
    <message>
        <source>Shatter - Medium Blocks</source>
        <translation>Shatter Medium Blocks</translation>
    </message>
    <message>
        <source>Shatter - Small Blocks Up</source>
        <translation>Shatter Small Blocks Up</translation>
    </message>
    <message>
        <source>Ripple - Smooth</source>
        <translation>Ripple Smooth</translation>
    </message>
    <message>
        <source>Pinwheel - 13</source>
        <translation>Pinwheel 13</translation>
    </message>
    <message>
        <source>Pinwheel - 5</source>
        <translation>Pinwheel 5</translation>
    </message>
    <message>
        <source>Roll - Left</source>
        <translation>Roll Left</translation>
    </message>
    <message>
        <source>Roll - Thick Unroll Down</source>
        <translation>Roll Thick Unroll Down</translation>
    </message>
    <message>
        <source>Twist - Down</source>
        <translation>Twist Down</translation>
    </message>
    <message>
        <source>Twist - Left</source>
        <translation>Twist Left</translation>
    </message>
    <message>
        <source>Twist - Left Down</source>
        <translation>Twist Left Down</translation>
    </message>
    <message>
        <source>Twist - Left Up</source>
        <translation>Twist Left Up</translation>
    </message>
    <message>
        <source>Twist - Right</source>
        <translation>Twist Right</translation>
    </message>
    <message>
        <source>Twist - Right Down</source>
        <translation>Twist Right Down</translation>
    </message>
    <message>
        <source>Twist - Right Up</source>
        <translation>Twist Right Up</translation>
    </message>
    <message>
        <source>Twist - Up</source>
        <translation>Twist Up</translation>
    </message>
    <message>
        <source>Waterbrush - Smooth</source>
        <translation>Waterbrush Smooth</translation>
    </message>
    <message>
        <source>Waterbrush - Rough</source>
        <translation>Waterbrush Rough</translation>
    </message>
    <message>
        <source>Page Turn - Left Up</source>
        <translation>Page Turn Left Up</translation>
    </message>
    <message>
        <source>Page Turn - Right Up</source>
        <translation>Page Turn Right Up</translation>
    </message>
    <message>
        <source>Page Turn 2 - Left Up</source>
        <translation>Page Turn 2 Left Up</translation>
    </message>
    <message>
        <source>Page Turn 2 - Right Up</source>
        <translation>Page Turn 2 Right Up</translation>
    </message>
    <message>
        <source>HeartLabel</source>
        <translation>Heart Label</translation>
    </message>
    <message>
        <source>DoodleFriendship</source>
        <translation>Doodle Friendship</translation>
    </message>
    <message>
        <source>RibbonTheEnd</source>
        <translation>Ribbon The End</translation>
    </message>
    <message>
        <source>LabelGeometric</source>
        <translation>Geometric Label</translation>
    </message>
    <message>
        <source>RibbonAndStars</source>
        <translation>Ribbon and Stars</translation>
    </message>
    <message>
        <source>SimpleStars</source>
        <translation>Simple Stars</translation>
    </message>
    <message>
        <source>SunLabel</source>
        <translation>Sun Label</translation>
    </message>
    <message>
        <source>TvExperts</source>
        <translation>TV Experts</translation>
    </message>
    <message>
        <source>FadeInOut</source>
        <translation>Fade In and Out</translation>
    </message>
    <message>
        <source>TwoLines</source>
        <translation>Two Lines</translation>
    </message>
    <message>
        <source>RollDown</source>
        <translation>Roll Down</translation>
    </message>
    <message>
        <source>RollUp</source>
        <translation>Roll Up</translation>
    </message>
    <message>
        <source>RollLeft</source>
        <translation>Roll Left</translation>
    </message>
    <message>
        <source>RollRight</source>
        <translation>Roll Right</translation>
    </message>
    <message>
        <source>ZoomOut</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>ZoomIn</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>SimpleText</source>
        <translation>Simple Text</translation>
    </message>
    <message>
        <source>Desc FadeInFadeOut</source>
        <translation>The first clip fades to black, then the second fades in from black.</translation>
    </message>
    <message>
        <source>Desc Crossfade</source>
        <translation>The first clip dissolves evenly into the second.</translation>
    </message>
    <message>
        <source>Desc KenBurnsIntense</source>
        <translation>The picture zooms in strongly and drifts right, with a long dissolve into the second clip.</translation>
    </message>
    <message>
        <source>Desc KenBurnsSharp</source>
        <translation>The picture zooms in strongly and drifts right, with a quick change to the second clip.</translation>
    </message>
    <message>
        <source>Desc KenBurnsSmooth</source>
        <translation>The picture zooms in gently and drifts right while it dissolves into the second clip.</translation>
    </message>
    <message>
        <source>Desc BlurIn</source>
        <translation>The second clip comes into focus out of a blur.</translation>
    </message>
    <message>
        <source>Desc BlurInOut</source>
        <translation>The first clip blurs away and the second clip sharpens into view.</translation>
    </message>
    <message>
        <source>Desc BlurOut</source>
        <translation>The first clip blurs away to reveal the second.</translation>
    </message>
    <message>
        <source>Desc Origami4PleatsRight</source>
        <translation>The first clip folds to the right in four pleats like paper.</translation>
    </message>
    <message>
        <source>Desc OrigamiValley</source>
        <translation>Both halves of the first clip fold back along the centre line like paper, revealing the second.</translation>
    </message>
    <message>
        <source>Desc Origami2Flaps</source>
        <translation>Two flaps hinged at the edges flip over to show the second clip.</translation>
    </message>
    <message>
        <source>Desc SmearDown</source>
        <translation>A soft, blurred front sweeps down and leaves the second clip behind it.</translation>
    </message>
    <message>
        <source>Desc SmearLeft</source>
        <translation>A soft, blurred front sweeps to the left and leaves the second clip behind it.</translation>
    </message>
    <message>
        <source>Desc SmearLeftDown</source>
        <translation>A soft, blurred front sweeps down to the left and leaves the second clip behind it.</translation>
    </message>
    <message>
        <source>Desc SmearRight</source>
        <translation>A soft, blurred front sweeps to the right and leaves the second clip behind it.</translation>
    </message>
    <message>
        <source>Desc SmearRightDown</source>
        <translation>A soft, blurred front sweeps down to the right and leaves the second clip behind it.</translation>
    </message>
    <message>
        <source>Desc SmearUp</source>
        <translation>A soft, blurred front sweeps up and leaves the second clip behind it.</translation>
    </message>
    <message>
        <source>Desc BarnDoorCorners</source>
        <translation>The second clip opens from the centre in a growing diamond.</translation>
    </message>
    <message>
        <source>Desc BarnDoorHorisontal</source>
        <translation>The second clip opens from the centre like a pair of doors, to the left and right.</translation>
    </message>
    <message>
        <source>Desc BarnDoorVertical</source>
        <translation>The second clip opens from the centre like a pair of doors, up and down.</translation>
    </message>
    <message>
        <source>Desc CircleOut</source>
        <translation>A growing circle reveals the second clip from the centre.</translation>
    </message>
    <message>
        <source>Desc CircleIn</source>
        <translation>A shrinking circle closes on the first clip to reveal the second.</translation>
    </message>
    <message>
        <source>Desc SlidingDoorVertical</source>
        <translation>The first clip parts in two halves that slide off up and down.</translation>
    </message>
    <message>
        <source>Desc SlidingDoorHorisontal</source>
        <translation>The first clip parts in two halves that slide off to the left and right.</translation>
    </message>
    <message>
        <source>Desc SlideRight</source>
        <translation>The second clip slides in from the left over the first.</translation>
    </message>
    <message>
        <source>Desc SlideDown</source>
        <translation>The second clip slides in from the top over the first.</translation>
    </message>
    <message>
        <source>Desc SlideRightDown</source>
        <translation>The second clip slides in from the top left corner over the first.</translation>
    </message>
    <message>
        <source>Desc RadialClockwise</source>
        <translation>A hand sweeping clockwise reveals the second clip.</translation>
    </message>
    <message>
        <source>Desc RadialCounterclockwise</source>
        <translation>A hand sweeping counterclockwise reveals the second clip.</translation>
    </message>
    <message>
        <source>Desc DirectCrossFadeUp</source>
        <translation>A soft-edged dissolve that travels upwards.</translation>
    </message>
    <message>
        <source>Desc DirectCrossFadeDown</source>
        <translation>A soft-edged dissolve that travels downwards.</translation>
    </message>
    <message>
        <source>Desc DirectCrossFadeLeftUp</source>
        <translation>A soft-edged dissolve that travels up to the left.</translation>
    </message>
    <message>
        <source>Desc DirectCrossFadeRightUp</source>
        <translation>A soft-edged dissolve that travels up to the right.</translation>
    </message>
    <message>
        <source>Desc DirectCrossFadeLeft</source>
        <translation>A soft-edged dissolve that travels to the left.</translation>
    </message>
    <message>
        <source>Desc DirectCrossFadeRight</source>
        <translation>A soft-edged dissolve that travels to the right.</translation>
    </message>
    <message>
        <source>Desc WipeCornerRightSmooth</source>
        <translation>A soft-edged line wipes from the top right corner to reveal the second clip.</translation>
    </message>
    <message>
        <source>Desc WipeDownSmooth</source>
        <translation>A soft-edged line wipes downwards to reveal the second clip.</translation>
    </message>
    <message>
        <source>Desc WipeRightSmooth</source>
        <translation>A soft-edged line wipes to the right to reveal the second clip.</translation>
    </message>
    <message>
        <source>Desc WipeRightDownSmooth</source>
        <translation>A soft-edged line wipes down to the right to reveal the second clip.</translation>
    </message>
    <message>
        <source>Desc MatrixMediumBlocksSmooth</source>
        <translation>Medium blocks change one by one to the second clip.</translation>
    </message>
    <message>
        <source>Desc MatrixSmallBlocksSmooth</source>
        <translation>Small blocks change one by one to the second clip.</translation>
    </message>
    <message>
        <source>Desc Ripple2WavesFromCenter</source>
        <translation>Two waves ripple out from the centre and carry in the second clip.</translation>
    </message>
    <message>
        <source>Desc Ripple2WavesRightUp</source>
        <translation>Two waves ripple from the upper right and carry in the second clip.</translation>
    </message>
    <message>
        <source>Desc Ripple3WavesLeftDown</source>
        <translation>Three waves ripple from the lower left and carry in the second clip.</translation>
    </message>
    <message>
        <source>Desc Ripple4WavesRightDown</source>
        <translation>Four waves ripple from the lower right and carry in the second clip.</translation>
    </message>
    <message>
        <source>Desc SnakeThinSharp</source>
        <translation>A thin band winds across the picture row by row, leaving the second clip behind it.</translation>
    </message>
    <message>
        <source>Desc SnakeMidThickSmooth</source>
        <translation>A medium band winds across the picture, leaving the second clip behind it.</translation>
    </message>
    <message>
        <source>Desc SnakeTickSmooth</source>
        <translation>A thick band winds across the picture, leaving the second clip behind it.</translation>
    </message>
    <message>
        <source>Desc Warp1WaveFromCenter</source>
        <translation>One wave warps the picture from the centre into the second clip.</translation>
    </message>
    <message>
        <source>Desc Warp2WavesLeftDown</source>
        <translation>Two waves warp the picture from the lower left into the second clip.</translation>
    </message>
    <message>
        <source>Desc Warp3WavesRightUp</source>
        <translation>Three waves warp the picture from the upper right into the second clip.</translation>
    </message>
    <message>
        <source>Desc Cross Zoom - In</source>
        <translation>The first clip zooms in and dissolves into the second.</translation>
    </message>
    <message>
        <source>Desc Cross Zoom - Out</source>
        <translation>The first clip zooms out and dissolves into the second.</translation>
    </message>
    <message>
        <source>Desc Cross Zoom - In - Out</source>
        <translation>The first clip zooms in, and the second clip zooms out into place.</translation>
    </message>
    <message>
        <source>Desc Scale - In</source>
        <translation>The second clip grows from the centre over the first.</translation>
    </message>
    <message>
        <source>Desc Scale - Out</source>
        <translation>The first clip shrinks to the centre, revealing the second.</translation>
    </message>
    <message>
        <source>Desc Blinds - Down</source>
        <translation>Ten slats open downwards like a blind onto the second clip.</translation>
    </message>
    <message>
        <source>Desc Push - Right</source>
        <translation>The second clip pushes the first out of the picture to the right.</translation>
    </message>
    <message>
        <source>Desc Push - Left</source>
        <translation>The second clip pushes the first out of the picture to the left.</translation>
    </message>
    <message>
        <source>Desc Push - Down</source>
        <translation>The second clip pushes the first out of the picture down.</translation>
    </message>
    <message>
        <source>Desc Push - Up</source>
        <translation>The second clip pushes the first out of the picture up.</translation>
    </message>
    <message>
        <source>Desc Lens - Right Down</source>
        <translation>A lens grows from the lower right corner and shows the second clip through it.</translation>
    </message>
    <message>
        <source>Desc Lens - Right Up</source>
        <translation>A lens grows from the upper right corner and shows the second clip through it.</translation>
    </message>
    <message>
        <source>Desc Lens - From Center</source>
        <translation>A lens grows from the centre and shows the second clip through it.</translation>
    </message>
    <message>
        <source>Desc Spiral - Left Up</source>
        <translation>The picture swirls about the upper left corner into the second clip.</translation>
    </message>
    <message>
        <source>Desc Spiral - Right Down</source>
        <translation>The picture swirls about the lower right corner into the second clip.</translation>
    </message>
    <message>
        <source>Desc Spiral - From Center</source>
        <translation>The picture swirls about its centre into the second clip.</translation>
    </message>
    <message>
        <source>Desc Disintegrate</source>
        <translation>The first clip falls apart into particles that vanish.</translation>
    </message>
    <message>
        <source>Desc Shatter - Large Blocks</source>
        <translation>The first clip shatters into large pieces that fly apart.</translation>
    </message>
    <message>
        <source>Desc Shatter - Large Blocks Down</source>
        <translation>The first clip shatters into large pieces that fall down.</translation>
    </message>
    <message>
        <source>Desc Shatter - Medium Blocks</source>
        <translation>The first clip shatters into medium pieces that fly apart.</translation>
    </message>
    <message>
        <source>Desc Shatter - Small Blocks Up</source>
        <translation>The first clip shatters into small pieces that fly up.</translation>
    </message>
    <message>
        <source>Desc Ripple - Smooth</source>
        <translation>Smooth ripples spread over the picture and carry in the second clip.</translation>
    </message>
    <message>
        <source>Desc Pinwheel - 13</source>
        <translation>Thirteen blades turn like a pinwheel to reveal the second clip.</translation>
    </message>
    <message>
        <source>Desc Pinwheel - 5</source>
        <translation>Five blades turn like a pinwheel to reveal the second clip.</translation>
    </message>
    <message>
        <source>Desc Roll - Left</source>
        <translation>The first clip rolls up to the left like a sheet.</translation>
    </message>
    <message>
        <source>Desc Roll - Thick Unroll Down</source>
        <translation>The second clip unrolls downwards over the first.</translation>
    </message>
    <message>
        <source>Desc Twist - Down</source>
        <translation>Strips of the picture turn over one after another, down, showing the second clip.</translation>
    </message>
    <message>
        <source>Desc Twist - Left</source>
        <translation>Strips of the picture turn over one after another, to the left, showing the second clip.</translation>
    </message>
    <message>
        <source>Desc Twist - Left Down</source>
        <translation>Strips of the picture turn over one after another, down to the left, showing the second clip.</translation>
    </message>
    <message>
        <source>Desc Twist - Left Up</source>
        <translation>Strips of the picture turn over one after another, up to the left, showing the second clip.</translation>
    </message>
    <message>
        <source>Desc Twist - Right</source>
        <translation>Strips of the picture turn over one after another, to the right, showing the second clip.</translation>
    </message>
    <message>
        <source>Desc Twist - Right Down</source>
        <translation>Strips of the picture turn over one after another, down to the right, showing the second clip.</translation>
    </message>
    <message>
        <source>Desc Twist - Right Up</source>
        <translation>Strips of the picture turn over one after another, up to the right, showing the second clip.</translation>
    </message>
    <message>
        <source>Desc Twist - Up</source>
        <translation>Strips of the picture turn over one after another, up, showing the second clip.</translation>
    </message>
    <message>
        <source>Desc Waterbrush - Smooth</source>
        <translation>Smooth brush strokes paint in the second clip.</translation>
    </message>
    <message>
        <source>Desc Waterbrush - Rough</source>
        <translation>Rough brush strokes paint in the second clip.</translation>
    </message>
    <message>
        <source>Desc Page Turn - Left Up</source>
        <translation>The first clip turns like a page towards the upper left; its back shows the picture mirrored.</translation>
    </message>
    <message>
        <source>Desc Page Turn - Right Up</source>
        <translation>The first clip turns like a page towards the upper right; its back shows the picture mirrored.</translation>
    </message>
    <message>
        <source>Desc Page Turn 2 - Left Up</source>
        <translation>The first clip turns like a page towards the upper left; its back is plain.</translation>
    </message>
    <message>
        <source>Desc Page Turn 2 - Right Up</source>
        <translation>The first clip turns like a page towards the upper right; its back is plain.</translation>
    </message>
    <message>
        <source>Desc Frame</source>
        <translation>A framed title.</translation>
    </message>
    <message>
        <source>Desc HeartLabel</source>
        <translation>A title on a heart-shaped label.</translation>
    </message>
    <message>
        <source>Desc DoodleFriendship</source>
        <translation>A hand-drawn title with doodles.</translation>
    </message>
    <message>
        <source>Desc RibbonTheEnd</source>
        <translation>A closing title on a ribbon.</translation>
    </message>
    <message>
        <source>Desc LabelGeometric</source>
        <translation>A title on a geometric label.</translation>
    </message>
    <message>
        <source>Desc RibbonAndStars</source>
        <translation>A title on a ribbon with stars.</translation>
    </message>
    <message>
        <source>Desc SimpleStars</source>
        <translation>A title among stars.</translation>
    </message>
    <message>
        <source>Desc SunLabel</source>
        <translation>A title on a sun-shaped label.</translation>
    </message>
    <message>
        <source>Desc Line</source>
        <translation>A title with a line beneath.</translation>
    </message>
    <message>
        <source>Desc TvExperts</source>
        <translation>A caption naming a speaker, as on television.</translation>
    </message>
    <message>
        <source>Desc FadeInOut</source>
        <translation>A title that fades in and out.</translation>
    </message>
    <message>
        <source>Desc TwoLines</source>
        <translation>A title with a second line below.</translation>
    </message>
    <message>
        <source>Desc RollDown</source>
        <translation>A title that rolls down the picture.</translation>
    </message>
    <message>
        <source>Desc RollUp</source>
        <translation>A title that rolls up the picture.</translation>
    </message>
    <message>
        <source>Desc RollLeft</source>
        <translation>A title that moves across to the left.</translation>
    </message>
    <message>
        <source>Desc RollRight</source>
        <translation>A title that moves across to the right.</translation>
    </message>
    <message>
        <source>Desc Credits</source>
        <translation>Credits rolling up the picture.</translation>
    </message>
    <message>
        <source>Desc Overlap</source>
        <translation>Two titles that overlap.</translation>
    </message>
    <message>
        <source>Desc Drifting</source>
        <translation>A title that drifts slowly.</translation>
    </message>
    <message>
        <source>Desc Typewriter</source>
        <translation>A title typed letter by letter.</translation>
    </message>
    <message>
        <source>Desc ZoomOut</source>
        <translation>A title that shrinks into place.</translation>
    </message>
    <message>
        <source>Desc ZoomIn</source>
        <translation>A title that grows into place.</translation>
    </message>
    <message>
        <source>Desc SimpleText</source>
        <translation>Plain text over the picture.</translation>
    </message>
    <message>
        <source>effect_auto_enhance</source>
        <translation>Auto Enhance</translation>
    </message>
</context>
</TS>
