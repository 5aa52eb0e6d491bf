umin = 0;
umax = 1;
vmin = 0;
vmax = 1;
bounds = [umin umax vmin vmax];
figure
hold on
axis equal
loop_counter = 1;
umin = 0;
umax = 1;
vmin = 0;
vmax = 1;
bounds = [umin umax vmin vmax];
x_0000_uv = [
0 0
1 0
1 1
0 1
0 0
];
loop = x_0000_uv;
fin = 1;
seg = [
0 0
1 0
];
fin = 2;
seg = [
1 0
1 1
];
fin = 3;
seg = [
1 1
0 1
];
fin = 4;
seg = [
0 1 %m
0 0
];
umin = 0;
umax = 1;
vmin = 0;
vmax = 1;
bounds = [umin umax vmin vmax];
x_0000_all_points = [
0 0
1 0
1 0
1 1
1 1
0 1
0 1 %m
0 0
];
loop = x_0000_all_points;
x_0000_3d = [
0 0 0.125 
1 0 0.125 
1 1 0.125 
0 1 0.125 
0 0 0.125 
];
loop_3d = x_0000_3d;
fin = 1;
seg_3d = [
0 0 0.125
1 0 0.125
];
fin = 2;
seg_3d = [
1 0 0.125
1 1 0.125
];
fin = 3;
seg_3d = [
1 1 0.125
0 1 0.125
];
fin = 4;
seg_3d = [
0 1 0.125
0 0 0.125
];
x_0000_segments = [0 0 1 0
1 0 1 1
1 1 0 1
0 1 0 0
];
segments = x_0000_segments;
x_0000_vectors = [1 0
0 1
-1 0
0 -1
];
vectors = x_0000_vectors;
x_0000_vectors = [1
1
1
1
];
segments_lengths = x_0000_vectors;
loop = x_0000_uv;
PlotLoopF(x_0000_uv,loop_counter);
loop = x_0000_uv;
